// Real windows on a private Xvfb, driven with real X input (xdotool, XTest).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include "TestWindows.h"
#include "XvfbSession.h"
#include "platform/cairo_dc.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/dropfiles.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/menu.h"

using namespace test_windows;
using namespace std::chrono_literals;

// Sets the server's resource database, as xrdb does (XResourceHelper.cpp).
bool SetRootResources(const char* resources);

namespace {

xvfb::Session& Server() {
  static xvfb::Session session;
  return session;
}
const bool started = Server().ok();

std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrx11XXXXXX").string();
  return mkdtemp(pattern.data());
}

uint32_t PixelOf(const std::string& png, int x, int y) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  uint32_t pixel = 0;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    std::memcpy(&pixel, row + x * 4, 4);
  }
  cairo_surface_destroy(image);
  return pixel & 0xFFFFFF;
}

int Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return xvfb::Run(argv);
}

// The name of the window holding the server's input focus, with a newline.
std::string ServerFocusName() {
  std::string name;
  xvfb::Run({"xdotool", "getwindowfocus", "getwindowname"}, &name);
  return name;
}

// What a test window saw, written on its thread and read on the test's.
struct Seen {
  std::mutex mutex;
  std::vector<std::pair<UINT, LPARAM>> clicks;
  std::wstring typed;
  std::vector<SHORT> wheel;
  std::vector<std::wstring> dropped;
  UINT dpi = 0;
  int focusLost = 0;
  bool closed = false;
  bool destroyed = false;
  template <typename F>
  auto With(F f) {
    std::lock_guard<std::mutex> lock(mutex);
    return f();
  }
};

Handler RedWindowWithCaption(Seen& seen) {
  return [&seen](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    switch (m) {
      case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(h, &p);
        return p.y < 30 ? HTCAPTION : HTCLIENT;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        cairo_t* cr = GetDcCairoContext(BeginPaint(h, &ps));
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        EndPaint(h, &ps);
        return 0;
      }
      case WM_LBUTTONDOWN: seen.With([&] { seen.clicks.emplace_back(m, l); }); return 0;
      case WM_CHAR: seen.With([&] { seen.typed.push_back(static_cast<wchar_t>(w)); }); return 0;
      case WM_MOUSEWHEEL: seen.With([&] { seen.wheel.push_back(GET_WHEEL_DELTA_WPARAM(w)); }); return 0;
      case WM_DPICHANGED: seen.With([&] { seen.dpi = LOWORD(w); }); return 0;
      case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(w);
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
          wchar_t name[MAX_PATH];
          DragQueryFileW(drop, i, name, MAX_PATH);
          seen.With([&] { seen.dropped.push_back(name); });
        }
        DragFinish(drop);
        return 0;
      }
      case WM_KILLFOCUS: seen.With([&] { ++seen.focusLost; }); return std::nullopt;
      case WM_CLOSE: seen.With([&] { seen.closed = true; }); return std::nullopt;
      case WM_DESTROY: seen.With([&] { seen.destroyed = true; }); return std::nullopt;
      default: return std::nullopt;
    }
  };
}

// A red window with a caption on its own UI thread, shown at a known place.
class ShownWindow : public WindowThread {
 public:
  ShownWindow(Seen& seen, const wchar_t* title, RECT rect, DWORD exStyle = 0)
      : WindowThread(RedWindowWithCaption(seen), WS_POPUP | WS_VISIBLE, title, rect, exStyle) {}
};

TEST(X11Windows, AWindowIsShownClickedMovedByItsCaptionTypedIntoScrolledAndClosed) {
  ASSERT_TRUE(started);
  ASSERT_TRUE(HasDisplay());
  Seen seen;
  ShownWindow window(seen, L"ZR X11 window", RECT{100, 100, 400, 300});
  // Shown is enough: the server queues the click behind the map, and so does the window.
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR X11 window"}), 0);

  // A click in the client area arrives in client coordinates and activates.
  Xdotool({"mousemove", "200", "200", "click", "1"});
  ASSERT_TRUE(WaitFor([&] { return seen.With([&] { return !seen.clicks.empty(); }); }));
  EXPECT_EQ(seen.With([&] { return seen.clicks[0].second; }), MAKELPARAM(100, 100));

  // Typing goes to the focused window as WM_CHAR.
  Xdotool({"type", "--delay", "20", "ok"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.typed == L"ok"; }); }));

  // One turn up, one down.
  Xdotool({"click", "4"});
  Xdotool({"click", "5"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.wheel.size() == 2; }); }));
  EXPECT_EQ(seen.With([&] { return seen.wheel; }), (std::vector<SHORT>{120, -120}));

  // The window shows what it painted, on the screen too.
  std::string folder = TempFolder();
  ASSERT_TRUE(SaveWindowImage(window.hwnd(), (folder + "/window.png").c_str()));
  EXPECT_EQ(PixelOf(folder + "/window.png", 150, 150), 0xFF0000u);
  ASSERT_TRUE(SaveScreenImage((folder + "/screen.png").c_str()));
  EXPECT_EQ(PixelOf(folder + "/screen.png", 250, 250), 0xFF0000u);
  EXPECT_EQ(PixelOf(folder + "/screen.png", 50, 50), 0u);

  // Dragging the caption moves the window by the pointer's travel.
  Xdotool({"mousemove", "150", "110", "mousedown", "1"});
  Xdotool({"mousemove", "200", "140"});
  Xdotool({"mousemove", "250", "170"});
  Xdotool({"mouseup", "1"});
  RECT rect{};
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(window.hwnd(), &rect);
    return rect.left == 200 && rect.top == 160;
  })) << rect.left << "," << rect.top;
  EXPECT_EQ(rect.right - rect.left, 300);
  std::string geometry;
  xvfb::Run({"xdotool", "search", "--name", "ZR X11 window", "getwindowgeometry"}, &geometry);
  EXPECT_NE(geometry.find("Position: 200,160"), std::string::npos) << geometry;

  // Alt+F4 closes it through WM_CLOSE and destroys it.
  Xdotool({"key", "alt+F4"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.destroyed; }); }));
  EXPECT_TRUE(seen.With([&] { return seen.closed; }));
}

TEST(X11Windows, MovesInQuickSuccessionLeaveTheWindowWhereTheLastPutIt) {
  ASSERT_TRUE(started);
  Seen seen;
  Handler handler = RedWindowWithCaption(seen);
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP | WS_VISIBLE, nullptr, L"ZR X11 moves", RECT{100, 100, 400, 300});
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR X11 moves"}), 0);
  // The server reports each move after it has made it. This thread is busy (it does not
  // take its messages) until the report of the first move has been read long after the
  // second move: that report must not take the window back.
  SetWindowPos(hwnd, nullptr, 500, 100, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwnd, nullptr, 600, 400, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  // The press comes after both reports, so once it has been read, so have they.
  Xdotool({"mousemove", "650", "450", "mousedown", "1"});
  ASSERT_TRUE(WaitFor([] { return GetAsyncKeyState(VK_LBUTTON) < 0; }));
  EXPECT_TRUE(PumpUntil([&] { return seen.With([&] { return !seen.clicks.empty(); }); }));
  Xdotool({"mouseup", "1"});
  EXPECT_EQ(seen.With([&] { return seen.clicks.empty() ? 0 : seen.clicks[0].second; }), MAKELPARAM(50, 50));
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({600, 400, 900, 600}));
  DestroyWindow(hwnd);
}

TEST(X11Clipboard, TextSetHereIsReadByAnotherClientAndTheirsIsReadHere) {
  ASSERT_TRUE(started);
  struct Case {
    UINT format;
    std::string bytes;  // what is put on the clipboard, zero included
  };
  std::wstring wide = L"识别 clip";
  std::string gbk = WideToAnsi(wide);
  std::vector<Case> cases{
      {CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t))},
      {CF_TEXT, gbk + '\0'}};
  for (auto& c : cases) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.bytes.size());
    std::memcpy(GlobalLock(block), c.bytes.data(), c.bytes.size());
    GlobalUnlock(block);
    SetClipboardData(c.format, block);
    CloseClipboard();
    std::string read;
    EXPECT_EQ(xvfb::Run({"xclip", "-o", "-selection", "clipboard"}, &read), 0);
    EXPECT_EQ(read, WideToUtf8(wide)) << c.format;
  }

  // Another client takes the clipboard; reading here gets its text.
  std::string folder = TempFolder();
  std::ofstream(folder + "/text") << "from xclip 文字";
  EXPECT_EQ(xvfb::RunDetached({"xclip", "-selection", "clipboard", "-i", folder + "/text"}), 0);
  std::wstring got;
  EXPECT_TRUE(WaitFor([&] {
    if (!OpenClipboard(nullptr)) return false;
    auto* text = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    got = text ? text : L"";
    CloseClipboard();
    return got == L"from xclip 文字";
  })) << WideToUtf8(got);
  std::filesystem::remove_all(folder);
}

TEST(X11Drops, FilesDraggedFromAnotherClientArriveAsWmDropFiles) {
  ASSERT_TRUE(started);
  std::string folder = TempFolder();
  std::string first = folder + "/图片 1.png", second = folder + "/b.pdf";
  std::ofstream(first) << "x";
  std::ofstream(second) << "y";
  Seen seen;
  ShownWindow target(seen, L"ZR drop target", RECT{500, 300, 800, 500}, WS_EX_ACCEPTFILES);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR drop target"}), 0);

  pid_t source = xvfb::Spawn({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/drag_source.py", "50", "50",
                              "zr drag source", first, second},
                             -1, true);
  ASSERT_GT(source, 0);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "zr drag source"}), 0);
  std::this_thread::sleep_for(300ms);

  // Another client's window is found by title and under a point.
  HWND foreign = FindWindowW(nullptr, L"zr drag source");
  ASSERT_TRUE(foreign);
  RECT sourceRect;
  GetWindowRect(foreign, &sourceRect);
  POINT inside{sourceRect.left + 20, sourceRect.top + 20};
  EXPECT_EQ(ChildWindowFromPointEx(GetDesktopWindow(), inside, CWP_SKIPINVISIBLE), foreign);
  EXPECT_EQ(ChildWindowFromPointEx(GetDesktopWindow(), POINT{600, 400}, CWP_SKIPINVISIBLE), target.hwnd());

  std::string x = std::to_string(inside.x), y = std::to_string(inside.y);
  Xdotool({"mousemove", x, y, "mousedown", "1"});
  for (int step = 1; step <= 6; ++step) {
    Xdotool({"mousemove", std::to_string(inside.x + (650 - inside.x) * step / 6),
             std::to_string(inside.y + (400 - inside.y) * step / 6)});
    std::this_thread::sleep_for(50ms);
  }
  Xdotool({"mousemove", "651", "401"});
  // Released only once the source knows that the target takes the drop.
  ASSERT_EQ(xvfb::Run({"timeout", "30", "xdotool", "search", "--sync", "--name", "zr drag source accepted"}), 0);
  Xdotool({"mouseup", "1"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.dropped.size() == 2; }); }));
  EXPECT_EQ(seen.With([&] { return seen.dropped; }),
            (std::vector<std::wstring>{Utf8ToWide(first), Utf8ToWide(second)}));
  kill(source, SIGTERM);
  waitpid(source, nullptr, 0);
  std::filesystem::remove_all(folder);
}

TEST(X11Focus, AnotherClientTakingTheFocusSendsWmKillFocus) {
  ASSERT_TRUE(started);
  Seen seen;
  ShownWindow window(seen, L"ZR focus", RECT{300, 300, 500, 450});
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR focus"}), 0);
  pid_t other = xvfb::Spawn({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/drag_source.py", "20", "20",
                             "zr other client"},
                            -1, true);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "zr other client"}), 0);
  Xdotool({"mousemove", "400", "400", "click", "1"});
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == window.hwnd(); }));
  std::this_thread::sleep_for(100ms);
  // The other client may have taken the focus once when it appeared.
  int before = seen.With([&] { return seen.focusLost; });
  Xdotool({"search", "--onlyvisible", "--name", "zr other client", "windowfocus"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.focusLost == before + 1; }); }));
  EXPECT_EQ(GetFocus(), nullptr);
  kill(other, SIGTERM);
  waitpid(other, nullptr, 0);
}

TEST(X11Focus, AClosedWindowsLateFocusReportLeavesTheWindowShownNextActive) {
  ASSERT_TRUE(started);
  Seen seenFirst, seenNext;
  Handler first = RedWindowWithCaption(seenFirst), next = RedWindowWithCaption(seenNext);
  HWND closing = CreateTestWindow(&first, WS_POPUP | WS_VISIBLE, nullptr, L"ZR closing", RECT{100, 100, 300, 250});
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR closing"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return ServerFocusName() == "ZR closing\n"; }));
  // The server reports the closed window's loss of the focus only after the next
  // window has become active here.
  DestroyWindow(closing);
  HWND shown = CreateTestWindow(&next, WS_POPUP, nullptr, L"ZR shown next", RECT{400, 100, 600, 250});
  ShowWindow(shown, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return ServerFocusName() == "ZR shown next\n"; }));
  EXPECT_EQ(GetActiveWindow(), shown);
  EXPECT_EQ(seenNext.With([&] { return seenNext.focusLost; }), 0);
  DestroyWindow(shown);
}

TEST(X11Focus, ALossWaitingForABusyThreadHoldsUpNoInputForOtherWindows) {
  ASSERT_TRUE(started);
  constexpr UINT kBusy = WM_USER + 60;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> busy{false};
  Handler busyHandler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != kBusy) return std::nullopt;
    busy = true;
    released.wait();
    return 0;
  };
  WindowThread busyWindow(busyHandler, WS_POPUP | WS_VISIBLE, L"ZR busy", RECT{100, 100, 300, 250});
  // Gone before the window's thread, however the test ends: the handler is let go
  // before the thread is asked to close its window.
  struct LetGo {
    std::promise<void>& release;
    ~LetGo() { release.set_value(); }
  } letGo{release};
  Seen seen;
  ShownWindow other(seen, L"ZR not busy", RECT{400, 100, 600, 250});
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR busy"}), 0);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "ZR not busy"}), 0);
  Xdotool({"mousemove", "200", "200", "click", "1"});
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == busyWindow.hwnd(); }));
  // The window's thread asks the server for the focus after taking it here.
  ASSERT_TRUE(WaitFor([] { return ServerFocusName() == "ZR busy\n"; }));

  // The focused window's thread is busy when another client takes the focus: its
  // loss waits for it, and a click on a window of another thread must not.
  PostMessageW(busyWindow.hwnd(), kBusy, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return busy.load(); }));
  pid_t client = xvfb::Spawn({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/drag_source.py", "700", "400",
                              "zr focus taker"},
                             -1, true);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "zr focus taker"}), 0);
  Xdotool({"search", "--onlyvisible", "--name", "zr focus taker", "windowfocus"});
  ASSERT_TRUE(WaitFor([] { return GetFocus() == nullptr; })) << "server focus: " << ServerFocusName();
  Xdotool({"mousemove", "500", "200", "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return !seen.clicks.empty(); }); }))
      << "the click waited for the busy thread";

  kill(client, SIGTERM);
  waitpid(client, nullptr, 0);
}

TEST(X11PopupMenu, TheDrawnMenuSendsTheClickedItemAndAClickOutsideCancels) {
  ASSERT_TRUE(started);
  constexpr UINT kOpenMenu = WM_USER + 50;
  std::mutex mutex;
  std::vector<WPARAM> commands;
  std::vector<BOOL> returned;
  Handler handler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_COMMAND) {
      std::lock_guard<std::mutex> lock(mutex);
      commands.push_back(w);
    }
    if (m == kOpenMenu) {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 200, L"全选");
      AppendMenuW(menu, MF_STRING, 201, L"复制");
      BOOL result = TrackPopupMenu(menu, 0, 600, 100, 0, h, nullptr);
      DestroyMenu(menu);
      std::lock_guard<std::mutex> lock(mutex);
      returned.push_back(result);
      return 0;
    }
    return std::nullopt;
  };
  WindowThread ui(handler, WS_POPUP | WS_VISIBLE, L"ZR menu owner", RECT{100, 100, 400, 300});
  const HWND owner = ui.hwnd();
  auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return returned.size();
  };
  // The second row starts 28 pixels down at 96 DPI.
  // The menu is on the screen once the server has a window of ours under its second row.
  auto menuShown = [] { return WaitFor([] { return WindowFromPoint(POINT{620, 140}) != nullptr; }); };
  PostMessageW(owner, kOpenMenu, 0, 0);
  ASSERT_TRUE(menuShown());
  Xdotool({"mousemove", "620", "140", "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return count() == 1; }));
  PostMessageW(owner, kOpenMenu, 0, 0);
  ASSERT_TRUE(menuShown());
  Xdotool({"mousemove", "900", "600", "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return count() == 2; }));
  ui.Stop();
  EXPECT_EQ(commands, std::vector<WPARAM>{201});
  EXPECT_EQ(returned, (std::vector<BOOL>{TRUE, FALSE}));
}

TEST(X11Pointer, TheCursorPositionIsTheServersAndCanBeMoved) {
  ASSERT_TRUE(started);
  ASSERT_TRUE(SetCursorPos(321, 123));
  POINT at;
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 321);
  EXPECT_EQ(at.y, 123);
  Xdotool({"mousemove", "40", "50"});
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.y, 50);
}

TEST(X11Dpi, AChangedXftDpiReachesTheWindowsAsWmDpiChanged) {
  ASSERT_TRUE(started);
  Seen seen;
  ShownWindow window(seen, L"ZR dpi", RECT{10, 10, 110, 110});
  EXPECT_EQ(GetDpiForSystem(), 96u);
  ASSERT_TRUE(SetRootResources("Xft.dpi:\t144\n"));
  EXPECT_TRUE(WaitFor([&] { return seen.With([&] { return seen.dpi == 144; }); }));
  EXPECT_EQ(GetDpiForSystem(), 144u);
}

}  // namespace
