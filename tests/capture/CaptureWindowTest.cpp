// The capture window headless, over a screen that shows one four-colour window
// of this process: drags and clicks injected as the mouse would make them, the
// written file checked pixel by pixel, and the cancel and re-arm round trip.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <cairo.h>

#include "CaptureSelection.h"
#include "CaptureTestSupport.h"
#include "ScrCaptureWnd.h"
#include "WindowTestSupport.h"

using namespace std::chrono_literals;
using capture_test::BmpFile;
using capture_test::PumpUntil;

namespace {

// Right and bottom are exclusive, so the picture is 400 x 300 and its quadrants meet at screen
// point (400, 300).
const RECT kPicture{200, 150, 600, 450};

// A plain window painted in four colours (or one, when `single` is set).
class PictureWindow : public DuiLib::CWindowWnd {
 public:
  PictureWindow() {
    Create(nullptr, L"picture", WS_POPUP | WS_VISIBLE, 0, kPicture.left, kPicture.top, kPicture.right - kPicture.left,
           kPicture.bottom - kPicture.top);
  }
  ~PictureWindow() override { ::DestroyWindow(m_hWnd); }
  const wchar_t* GetWindowClassName() const override { return L"CapturePicture"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg != WM_PAINT) return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    const int width = kPicture.right - kPicture.left, height = kPicture.bottom - kPicture.top;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      // Zero stands for the four colours, so black cannot be chosen as the single one.
      const std::uint32_t rgb = single ? single : capture_test::kQuadrants[quadrant];
      HBRUSH brush = ::CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
      // The low bit of the index picks the right half and the next bit the lower half, the order
      // QuadrantColour uses. Quadrant 3 is {200, 150, 400, 300} in client coordinates.
      const RECT cell{quadrant % 2 ? width / 2 : 0, quadrant / 2 ? height / 2 : 0, quadrant % 2 ? width : width / 2,
                      quadrant / 2 ? height : height / 2};
      ::FillRect(dc, &cell, brush);
      ::DeleteObject(brush);
    }
    ::EndPaint(m_hWnd, &paint);
    return 0;
  }
  // A change shows only after the window is invalidated and painted again.
  std::uint32_t single = 0;
};

// Each test gets a new owner and picture, while the capture window is reached through
// GetScrCaptureWnd(). TearDown destroys that window while both members still exist, so no test
// starts with one left over from the test before.
class CaptureWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so the folder TMPDIR names outlasts the single tests.
    static windows_test::TempFolder temp;
    setenv("TMPDIR", temp.Path().c_str(), 1);
  }
  void SetUp() override {
    // Set for each test, because the last test in this file swaps the resource archive for an
    // empty one.
    windows_test::UseZrocrSkin();
    ::UpdateWindow(picture);
    capture_test::Pump(50ms);
  }
  void TearDown() override {
    // A window left parked or open ends with the test.
    if (HWND window = GetScrCaptureWnd()->GetHWND()) ::DestroyWindow(window);
    capture_test::Pump(20ms);
  }
  HWND CaptureHwnd() { return GetScrCaptureWnd()->GetHWND(); }
  // Button 0 is a plain move. Pumping after each event lets the windows handle it before the next
  // one is injected.
  void Move(POINT at) { InjectMouseEvent(at, 0, false), capture_test::Pump(20ms); }
  void Button(POINT at, int button, bool down) { InjectMouseEvent(at, button, down), capture_test::Pump(20ms); }
  void Drag(POINT from, POINT to) {
    Move(from);
    Button(from, 1, true);
    // The stop halfway makes the selection follow more than one move, as in a real drag.
    Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    Move(to);
    Button(to, 1, false);
  }
  // Uses EXPECT because ASSERT needs a function returning void. If nothing arrives, the result is
  // a default BmpFile with ok false, which is why callers test ok before they compare pixels.
  BmpFile WaitForCapture() {
    EXPECT_TRUE(PumpUntil([&] { return !owner.captured.empty(); })) << "no capture reached the main window";
    if (owner.captured.empty()) return {};
    // A stray second capture fails here, so a test that captures repeatedly must clear the list
    // between rounds.
    EXPECT_EQ(owner.captured.size(), 1u);
    const std::wstring& path = owner.captured.front();
    // The name ends in .jpg although the contents are read as a BMP.
    EXPECT_TRUE(path.ends_with(L".jpg"));
    // In this run's folder inside the private temp folder.
    EXPECT_EQ(std::filesystem::path(WideToUtf8(path)).parent_path().parent_path(), WideToUtf8(GetPrivateTempFolder()));
    BmpFile bmp = capture_test::ReadBmp(path);
    EXPECT_TRUE(bmp.ok) << bmp.error;
    EXPECT_EQ(bmp.fileSize, bmp.declaredSize);
    // Headers plus padded rows: 201 x 153 gives 54 + 604 * 153 = 92466 bytes.
    EXPECT_EQ(bmp.fileSize, 54u + ((24u * bmp.width + 31) / 32) * 4 * bmp.height);
    return bmp;
  }

  capture_test::OwnerWindow owner;
  PictureWindow picture;
};

TEST_F(CaptureWindow, DragInEachDirectionCapturesTheSpannedPixels) {
  struct Case {
    POINT from, to;
    RECT region;
  } cases[] = {
      {{250, 180}, {451, 333}, {250, 180, 451, 333}},  // across all four colours, odd width
      {{590, 440}, {150, 100}, {150, 100, 590, 440}},  // up-left, reaching off the picture
  };
  for (const Case& c : cases) {
    // Otherwise the wait would end at once on the path from the previous case.
    owner.captured.clear();
    OpenScrCapture(owner);
    ASSERT_TRUE(::IsWindow(CaptureHwnd()));
    Drag(c.from, c.to);
    BmpFile bmp = WaitForCapture();
    EXPECT_EQ(bmp.width, c.region.right - c.region.left);
    EXPECT_EQ(bmp.height, c.region.bottom - c.region.top);
    if (bmp.ok) {
      EXPECT_EQ(capture_test::MismatchedPixels(bmp, c.region, kPicture), 0);
    }
    // The main window's close ends the window, and the object with it.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(owner.captured.empty() ? nullptr : CaptureHwnd()); }));
  }
}

TEST_F(CaptureWindow, ClickCapturesTheDetectedWindow) {
  OpenScrCapture(owner);
  Move({300, 200});
  CScrCaptureWnd* window = GetScrCaptureWnd();
  const SelectionInsets expected = InsetsOfRect(kPicture, RECT{0, 0, 1920, 1080});
  // Detection may come later than the move. A click made before it would take the whole desktop,
  // as the next test shows.
  ASSERT_TRUE(PumpUntil([&] { return window->GetSelectionInsets() == expected; })) << "the picture was not detected";
  Button({300, 200}, 1, true);
  Button({300, 200}, 1, false);
  BmpFile bmp = WaitForCapture();
  EXPECT_EQ(bmp.width, 400);
  EXPECT_EQ(bmp.height, 300);
  if (bmp.ok) {
    EXPECT_EQ(capture_test::MismatchedPixels(bmp, kPicture, kPicture), 0);
  }
}

// The button messages go straight to the window, with no injected move and no pumping between
// them, so nothing has been detected when the click arrives. Every pixel outside the picture must
// then be black.
TEST_F(CaptureWindow, ClickBeforeAnyDetectionCapturesTheWholeDesktop) {
  OpenScrCapture(owner);
  ::SendMessageW(CaptureHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  ::SendMessageW(CaptureHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
  BmpFile bmp = WaitForCapture();
  EXPECT_EQ(bmp.width, 1920);
  EXPECT_EQ(bmp.height, 1080);
  if (bmp.ok) {
    EXPECT_EQ(capture_test::MismatchedPixels(bmp, RECT{0, 0, 1920, 1080}, kPicture), 0);
  }
}

TEST_F(CaptureWindow, MaskHoleMatchesTheSelectionAtEveryDpi) {
  owner.closeOnCapture = false;
  // Scales 100 to 350 in steps of 50, so 150 means 144 DPI. The drag and the probe points stay in
  // the same screen pixels at every scale, so a hole that is scaled by mistake misses them.
  for (int scale = 100; scale <= 350; scale += 50) {
    // The display's scale when the capture starts.
    ::InjectDpiChange(96 * scale / 100);
    capture_test::Pump(10ms);
    OpenScrCapture(owner);
    Move({250, 180});
    Button({250, 180}, 1, true);
    // The button stays down, so the saved image shows a selection in progress from (250, 180) to
    // (450, 330).
    Move({450, 330});
    ::InvalidateRect(CaptureHwnd(), nullptr, FALSE);
    ::UpdateWindow(CaptureHwnd());
    const std::string png = std::string(::getenv("TMPDIR")) + "/capture_dpi.png";
    ASSERT_TRUE(::SaveWindowImage(CaptureHwnd(), png.c_str()));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    auto rgb = [&](int x, int y) {
      const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
      // Drops the top byte, which holds no colour, leaving 0xRRGGBB as in kQuadrants.
      return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    // Inside the hole the picture shows as it is; outside it is dimmed.
    EXPECT_EQ(rgb(270, 200), capture_test::kQuadrants[0]) << scale;
    EXPECT_EQ(rgb(430, 310), capture_test::kQuadrants[3]) << scale;
    // This point and the next lie 25 pixels left and right of the hole but still on the picture,
    // so only the mask can change their colour.
    EXPECT_NE(rgb(225, 200), capture_test::kQuadrants[0]) << scale;
    EXPECT_NE(rgb(475, 310), capture_test::kQuadrants[3]) << scale;
    cairo_surface_destroy(image);
    // Ends the drag, so that the next scale does not start with the button held.
    InjectMouseEvent({450, 330}, 1, false);
    ::DestroyWindow(CaptureHwnd());
    capture_test::Pump(10ms);
  }
  ::InjectDpiChange(96);
}

TEST_F(CaptureWindow, CancelParksAndRearmingTakesANewSnapshot) {
  owner.closeOnCapture = false;
  OpenScrCapture(owner);
  // Kept to prove that arming again reuses the parked window instead of creating another.
  HWND first = CaptureHwnd();
  struct Cancel {
    const char* how;
    void (*send)(HWND);
  } cancels[] = {
      {"Esc", [](HWND hwnd) { ::SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"right click", [](HWND hwnd) { ::SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(300, 300)); }},
  };
  // The second pass cancels the window that the first one armed again. The owner is hidden first,
  // so finding it visible afterwards proves that the cancel brought it back.
  for (const Cancel& cancel : cancels) {
    ::ShowWindow(owner, SW_HIDE);
    Move({260, 190});
    Button({260, 190}, 1, true);
    Move({320, 240});  // in the middle of a drag
    cancel.send(CaptureHwnd());
    capture_test::Pump(30ms);
    RECT parked;
    ::GetWindowRect(CaptureHwnd(), &parked);
    // Parked means zero width with the window still alive.
    EXPECT_EQ(parked.right - parked.left, 0) << cancel.how;
    EXPECT_TRUE(::IsWindowVisible(owner)) << cancel.how;
    EXPECT_TRUE(owner.captured.empty()) << cancel.how;
    // Releases the button still held from the cancelled drag. If this produced a capture,
    // WaitForCapture would find two paths at the end.
    InjectMouseEvent({320, 240}, 1, false);

    // The screen changes; the re-armed window shows and cuts the new picture.
    picture.single = picture.single == 0x8020A0 ? 0x30A0A0 : 0x8020A0;
    ::InvalidateRect(picture, nullptr, TRUE);
    ::UpdateWindow(picture);
    capture_test::Pump(30ms);
    OpenScrCapture(owner);
    EXPECT_EQ(CaptureHwnd(), first);
    RECT armed;
    ::GetWindowRect(CaptureHwnd(), &armed);
    EXPECT_EQ(armed.right - armed.left, 1920) << cancel.how;
    // Nothing of the interrupted drag may carry over into the new selection.
    EXPECT_EQ(GetScrCaptureWnd()->GetSelectionInsets(), SelectionInsets{}) << cancel.how;
  }
  Drag({210, 160}, {250, 200});
  BmpFile bmp = WaitForCapture();
  ASSERT_TRUE(bmp.ok);
  // The colour was 0x8020A0 after the first pass and is 0x30A0A0 after the second, so a stale
  // snapshot fails. The region is 40 x 40, which makes (0, 0) and (39, 39) its opposite corners.
  EXPECT_EQ(bmp.Pixel(0, 0), picture.single);
  EXPECT_EQ(bmp.Pixel(39, 39), picture.single);
}

TEST_F(CaptureWindow, SelectionWaitsForTheNamedMutex) {
  OpenScrCapture(owner);
  std::atomic<bool> held{false};
  // The mutex is held by another thread because a thread that already owns a mutex can take it
  // again without waiting.
  std::thread holder([&] {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"SetClipPadding");
    ::WaitForSingleObject(mutex, INFINITE);
    held = true;
    std::this_thread::sleep_for(300ms);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  });
  while (!held) std::this_thread::sleep_for(1ms);
  // Taken once the mutex is known to be held. The holder keeps it for 300 ms, and the 250 ms limit
  // below allows for the time lost before this line.
  const auto start = std::chrono::steady_clock::now();
  Move({260, 190});
  Button({260, 190}, 1, true);
  Move({360, 290});
  const SelectionInsets dragged = InsetsOfDrag({260, 190}, {360, 290}, RECT{0, 0, 1920, 1080});
  // Messages keep running while the selection waits, so it can catch up with the drag once the
  // mutex is free.
  EXPECT_TRUE(PumpUntil([&] { return GetScrCaptureWnd()->GetSelectionInsets() == dragged; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  holder.join();
  Button({360, 290}, 1, false);
  EXPECT_EQ(WaitForCapture().width, 100);
}

TEST_F(CaptureWindow, SkinWithoutTheRequiredControlsQuits) {
  // A skin archive without the capture layout: the window quits instead of running blind.
  static const char kEmptyZip[] = "PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
  // The data contains zero bytes, so its length is passed explicitly, less the literal's own
  // terminator.
  DuiLib::CPaintManagerUI::SetResourceZip(kEmptyZip, sizeof(kEmptyZip) - 1);
  windows_test::QuitWasPosted();
  OpenScrCapture(owner);
  EXPECT_TRUE(windows_test::QuitWasPosted());
  ::SendMessageW(CaptureHwnd(), WM_LBUTTONUP, 0, 0);
  // A button release after the quit must not deliver a capture either.
  EXPECT_TRUE(owner.captured.empty());
}

}  // namespace
