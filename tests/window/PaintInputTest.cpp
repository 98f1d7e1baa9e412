// Headless painting, GDI and input: what the toolkit and the capture window rely on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestWindows.h"
#include "platform/cairo_dc.h"
#include "platform/gdi.h"
#include "platform/input.h"

using namespace test_windows;

namespace {

const HeadlessGuard headless;

// The folder is made on the first call and shared by all later ones. mkdtemp writes the unique
// name over the X characters, so it needs the string's own writable buffer.
std::string TempPng(const char* name) {
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrwindowXXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder + "/" + name;
}

// BGRA of a pixel of a PNG file.
uint32_t PixelOf(const std::string& png, int x, int y) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  uint32_t pixel = 0;
  // An unreadable file fails the expectation above and yields 0, which is also what a black pixel
  // gives.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    // Rows may be padded, so the row start comes from the stride and not from the width. A pixel
    // takes 4 bytes: x = 15 starts 60 bytes into its row.
    auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    std::memcpy(&pixel, row + x * 4, 4);
  }
  cairo_surface_destroy(image);
  // Drops the top byte, alpha or unused, so that tests compare plain 0xRRGGBB values.
  return pixel & 0xFFFFFF;
}

// The handler paints everything red, then a blue square over pixels 10 to 29 each way. In the
// saved image (0, 0) must therefore be red and (15, 15) blue.
TEST(Painting, WmPaintDrawsThroughCairoAndTheWindowImageShowsIt) {
  int paints = 0;
  RECT painted{};
  Handler handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    ++paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // Copied out because the paint structure ends with the handler, while the test checks the
    // rectangle later.
    painted = ps.rcPaint;
    cairo_t* cr = GetDcCairoContext(dc);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 10, 10, 20, 20);
    cairo_fill(cr);
    EndPaint(h, &ps);
    return 0;
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{0, 0, 64, 48});
  ASSERT_TRUE(PumpUntil([&] { return paints == 1; }));
  EXPECT_EQ(painted.right, 64);
  EXPECT_EQ(painted.bottom, 48);
  std::string png = TempPng("window.png");
  ASSERT_TRUE(SaveWindowImage(hwnd, png.c_str()));
  EXPECT_EQ(PixelOf(png, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelOf(png, 15, 15), 0x0000FFu);

  // Only the invalid part is repainted; a valid window is not asked again.
  RECT part{40, 0, 64, 10};
  // The second paint must be given just this rectangle, so left becomes 40 and bottom 10 instead
  // of 0 and 48.
  InvalidateRect(hwnd, &part, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return paints == 2; }));
  EXPECT_EQ(painted.left, 40);
  EXPECT_EQ(painted.bottom, 10);
  MSG msg;
  // Looks without removing: BeginPaint and EndPaint have made the window valid, so no further
  // paint may be pending.
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  DestroyWindow(hwnd);
}

// The window is 8 by 4 pixels and paints only its two upper rows green. The different halves show
// whether the row order is right.
TEST(Gdi, ScreenSnapshotCropAndDibRowsMatchTheBmpLayout) {
  Handler handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT top{0, 0, 8, 2};
    FillRect(dc, &top, green);
    DeleteObject(green);
    EndPaint(h, &ps);
    return 0;
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{500, 400, 508, 404});
  // Kept above other windows, as the copy is taken from the screen and would show whatever covers
  // this spot.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // An empty update region means the green rows have been drawn, so the screen can be copied.
  ASSERT_TRUE(PumpUntil([&] { return GetUpdateRect(hwnd, nullptr, FALSE) == FALSE; }));

  // As the capture window crops the desktop: screen DC -> compatible bitmap.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP crop = CreateCompatibleBitmap(screen, 8, 4);
  HGDIOBJ old = SelectObject(memory, crop);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 4, screen, 500, 400, SRCCOPY | CAPTUREBLT));
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);

  BITMAPINFO info{};
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = 4;  // bottom-up, as a BMP file stores it
  info.bmiHeader.biBitCount = 24;
  // Rows of a DIB are padded to 4 bytes: 5 pixels would take 15 bytes and be stored in 16.
  std::vector<BYTE> rows(4 * 24);  // 8 * 3 = 24 bytes a row, already 4-aligned
  EXPECT_EQ(GetDIBits(screen, crop, 0, 4, rows.data(), &info, DIB_RGB_COLORS), 4);
  // Filled in by the call: 4 rows of 24 bytes.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 96u);
  // Bottom row first: black; the last row in memory is the top of the window: green.
  EXPECT_EQ(rows[0] | rows[1] << 8 | rows[2] << 16, 0);
  // Byte 72 is 3 * 24, the start of the fourth stored row. The bytes run blue, green, red, so
  // green alone reads as 0x00FF00.
  EXPECT_EQ(rows[72] | rows[73] << 8 | rows[74] << 16, 0x00FF00);
  DeleteObject(crop);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DestroyWindow(hwnd);
}

TEST(Gdi, BottomUpDibSectionsKeepTheirFirstMemoryRowAtTheBottom) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The bitmap owns the memory that bits points to, so the pixels may be read only until the
  // bitmap is deleted.
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dib && bits);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dib);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT topRow{0, 0, 2, 1};
  FillRect(dc, &topRow, blue);
  // Cairo may hold drawing back, so it is flushed before the memory is read directly.
  cairo_surface_flush(cairo_get_target(GetDcCairoContext(dc)));
  auto* pixels = static_cast<uint32_t*>(bits);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);         // memory row 0 = bottom row
  // With two pixels a row, index 2 is the first pixel of the second memory row.
  EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x0000FFu);  // memory row 1 = top row, blue
  DeleteObject(blue);
  // The bitmap is still selected here, so the device context goes first and the bitmap can then be
  // deleted.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(dib));
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, 0, &bits, nullptr, 0), nullptr);
}

// The top 20 pixels count as caption. The press at y = 110 is 10 below the window's top at 100, so
// it starts a move. The pointer ends 100 right and 50 down from there, which takes the corner from
// (100, 100) to (200, 150) and leaves the size alone.
TEST(Input, DraggingTheCaptionMovesTheWindow) {
  Handler handler = [](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_NCHITTEST) return std::nullopt;
    POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ScreenToClient(h, &p);
    return p.y < 20 ? HTCAPTION : HTCLIENT;
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{100, 100, 300, 200});
  // The events queue up first; the move loop then runs inside DispatchMessage.
  InjectMouseEvent(POINT{150, 110}, 1, true);
  // Button 0 stands for a move without a button change.
  InjectMouseEvent(POINT{180, 130}, 0, false);
  InjectMouseEvent(POINT{250, 160}, 0, false);
  InjectMouseEvent(POINT{250, 160}, 1, false);
  // The condition never holds, so pumping runs to its time limit and handles everything queued.
  PumpUntil([] { return false; }, 100);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 150);
  EXPECT_EQ(rect.right - rect.left, 200);
  DestroyWindow(hwnd);
}

// Two quick clicks must give down, up, double click, up: the second press arrives as
// WM_LBUTTONDBLCLK instead of another WM_LBUTTONDOWN. A key pressed while Alt is held arrives in
// the WM_SYS forms. Key releases are not recorded, so they are absent from the expected list.
TEST(Input, ClientClicksDoubleClicksAndAltKeysArriveAsWindowsMessages) {
  std::vector<std::pair<UINT, WPARAM>> seen;
  bool fDownDuringKey = false;
  Handler handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    switch (m) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      // The position travels in lParam; it is cast so that clicks and keys fit one list whose
      // order can be compared.
      case WM_LBUTTONDBLCLK: seen.emplace_back(m, static_cast<WPARAM>(l)); return 0;
      case WM_SYSKEYDOWN:
        // A negative value means the key is down. The release is already queued by then, so the
        // state must belong to the message being handled and not to the last event injected.
        if (w == 'F') fDownDuringKey = GetKeyState('F') < 0;
        seen.emplace_back(m, w);
        return 0;
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_SYSCHAR: seen.emplace_back(m, w); return 0;
      default: return std::nullopt;
    }
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{10, 10, 110, 110});
  // Key messages go to the window with the focus.
  SetFocus(hwnd);
  for (int i = 0; i < 2; ++i) {
    InjectMouseEvent(POINT{20, 30}, 1, true);
    InjectMouseEvent(POINT{20, 30}, 1, false);
  }
  InjectKeyEvent('A', true, L'a');
  InjectKeyEvent('A', false);
  InjectKeyEvent(VK_MENU, true);
  InjectKeyEvent('F', true, L'f');
  InjectKeyEvent('F', false);
  InjectKeyEvent(VK_MENU, false);
  PumpUntil([] { return false; }, 100);
  // Screen point (20, 30) less the window's corner (10, 10).
  LPARAM at = MAKELPARAM(10, 20);
  std::vector<std::pair<UINT, WPARAM>> expected{
      {WM_LBUTTONDOWN, static_cast<WPARAM>(at)}, {WM_LBUTTONUP, static_cast<WPARAM>(at)},
      {WM_LBUTTONDBLCLK, static_cast<WPARAM>(at)}, {WM_LBUTTONUP, static_cast<WPARAM>(at)},
      {WM_KEYDOWN, 'A'}, {WM_CHAR, L'a'}, {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'},
      {WM_SYSCHAR, L'f'}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(fDownDuringKey);
  // Not negative, so the release of Alt was taken into account.
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  DestroyWindow(hwnd);
}

TEST(Input, TrackedWindowsGetHoverAfterTheRestAndLeaveWhenThePointerGoes) {
  std::vector<std::pair<UINT, LPARAM>> seen;
  Handler tracked = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MOUSEHOVER || m == WM_MOUSELEAVE) seen.emplace_back(m, l);
    return std::nullopt;
  };
  Handler other;
  // The two windows lie side by side, a from x = 0 to 99 and b from 100, so one move can leave the
  // first for the second.
  HWND a = CreateTestWindow(&tracked, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{0, 600, 100, 700});
  HWND b = CreateTestWindow(&other, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{100, 600, 200, 700});
  // The pointer must be over the window before tracking is asked for.
  InjectMouseEvent(POINT{10, 610}, 0, false);
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = a;
  track.dwHoverTime = 50;
  ASSERT_TRUE(TrackMouseEvent(&track));
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }, 1000));
  // Hover reports client coordinates: (10, 610) less the corner (0, 600) gives (10, 10).
  EXPECT_EQ(seen[0], std::make_pair(static_cast<UINT>(WM_MOUSEHOVER), MAKELPARAM(10, 10)));
  // This point lies in b, so the pointer leaves a. The one tracking request above covers hover and
  // leave alike.
  InjectMouseEvent(POINT{150, 650}, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }, 1000));
  EXPECT_EQ(seen[1].first, static_cast<UINT>(WM_MOUSELEAVE));
  DestroyWindow(a);
  DestroyWindow(b);
}

// The main window owns the dialog, which in the second round owns a box. Clicking the disabled
// main window must activate the last enabled window of that chain: the dialog first, then the box,
// past two disabled windows.
TEST(Input, AClickOnADisabledOwnerActivatesTheWindowThatHoldsItsInput) {
  bool ownerClicked = false;
  Handler owner = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) ownerClicked = true;
    return std::nullopt;
  };
  Handler plain;
  HWND main = CreateTestWindow(&owner, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{400, 400, 700, 600});
  HWND dialog = CreateTestWindow(&plain, WS_POPUP | WS_VISIBLE, main, L"", RECT{800, 400, 1000, 500});
  HWND other = CreateTestWindow(&plain, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{1100, 400, 1300, 500});
  EnableWindow(main, FALSE);
  HWND box = nullptr;
  // The dialog; then a message box over the dialog, which disables the dialog in turn.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {
      box = CreateTestWindow(&plain, WS_POPUP | WS_VISIBLE, dialog, L"", RECT{850, 420, 950, 480});
      EnableWindow(dialog, FALSE);
    }
    const HWND expected = round == 0 ? dialog : box;
    // Puts an unrelated window in front before each round, so the activation checked below can
    // come only from the click.
    SetForegroundWindow(other);
    // Within the main window and clear of the others, which all start at x = 800 or further right.
    InjectMouseEvent(POINT{450, 450}, 1, true);
    InjectMouseEvent(POINT{450, 450}, 1, false);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == expected; }, 2000));
    EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), expected) << "not brought forward";
  }
  // A disabled window gets no mouse messages, so the click must not reach its handler in either
  // round.
  EXPECT_FALSE(ownerClicked);
  // Owned windows are destroyed before their owners, since destroying an owner takes its owned
  // windows with it.
  DestroyWindow(box);
  DestroyWindow(other);
  DestroyWindow(dialog);
  DestroyWindow(main);
}

TEST(Dpi, AnInjectedChangeReachesEveryTopLevelWindowWithASuggestedRectangle) {
  WPARAM dpiSeen = 0;
  RECT suggested{};
  Handler handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_DPICHANGED) return std::nullopt;
    dpiSeen = w;
    // lParam points to the suggested rectangle, which need not outlive the message, so its
    // contents are copied.
    suggested = *reinterpret_cast<RECT*>(l);
    return 0;
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP, nullptr, L"", RECT{10, 20, 110, 70});
  EXPECT_EQ(GetDpiForWindow(hwnd), 96u);
  // Nothing is pumped between this and the checks, so the message must have been handled by the
  // time the call returns.
  InjectDpiChange(144);
  EXPECT_EQ(LOWORD(dpiSeen), 144);
  // 144 / 96 = 1.5, so a width of 100 becomes 150 while the left edge stays at 10.
  EXPECT_EQ(suggested.right - suggested.left, 150);
  EXPECT_EQ(suggested.left, 10);
  EXPECT_EQ(GetDpiForSystem(), 144u);
  // The system DPI outlasts this window, so it is put back for the tests that follow.
  InjectDpiChange(96);
  DestroyWindow(hwnd);
}

}  // namespace
