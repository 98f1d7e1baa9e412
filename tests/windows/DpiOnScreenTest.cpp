// A DPI change in the middle of a session, as a user makes it (Xft.dpi in the root
// window's resources): every open window rescales and keeps its place, in the
// program's own reckoning and on the X server, with no window manager and under
// openbox.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "HistoryWnd.h"
#include "MessageBoxWnd.h"
#include "PasswordWnd.h"
#include "PumpUntil.h"
#include "WindowManager.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"
#include "platform/codepage.h"

using namespace DuiLib;
using namespace std::chrono_literals;

namespace {

using testx::PumpUntil;

class DpiOnScreen : public testing::TestWithParam<bool> {};

testx::ServerPlace PlaceOf(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The window's rectangle and the server's place of it agree on the expected place.
bool ShowsAt(HWND window, const std::string& title, const testx::ServerPlace& expected) {
  RECT rect{};
  GetWindowRect(window, &rect);
  testx::ServerPlace server;
  return PlaceOf(rect) == expected && testx::ServerPlaceOf(title, &server) && server == expected;
}

std::string Describe(HWND window, const std::string& title) {
  RECT rect{};
  GetWindowRect(window, &rect);
  testx::ServerPlace server;
  const bool shown = testx::ServerPlaceOf(title, &server);
  const testx::ServerPlace own = PlaceOf(rect);
  return "the window has " + std::to_string(own.x) + "," + std::to_string(own.y) + " " + std::to_string(own.width) +
         "x" + std::to_string(own.height) + "; the server " +
         (shown ? std::to_string(server.x) + "," + std::to_string(server.y) + " " + std::to_string(server.width) +
                      "x" + std::to_string(server.height)
                : std::string("does not show it"));
}

}  // namespace

TEST_P(DpiOnScreen, EveryOpenWindowRescalesAndKeepsItsPlace) {
  // Room for the history window at 150%: a window manager keeps a window that
  // does not fit on the screen, and so moves it.
  static testx::XvfbSession* xvfb = new testx::XvfbSession("1600x1200x24");
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  if (GetParam()) {
    ASSERT_TRUE(testx::StartWindowManager()) << "openbox did not start";
  }
  windows_test::UseZrocrSkin();
  windows_test::TempFolder folder;
  windows_test::RecordingOwner owner;
  // An earlier test in this process may have left the screen at another scale. (Set
  // once the program holds its connection: the server ends with its last client.)
  ASSERT_TRUE(testx::SetScreenDpi(96));
  ASSERT_TRUE(PumpUntil([] { return GetDpiForSystem() == 96; }));
  std::vector<std::unique_ptr<WindowImplBase>> windows;
  windows.emplace_back(new CMessageBoxWnd(L"温馨提示!", L"请重新选择图片!", L"", L"知道了", L""));
  windows.emplace_back(new CHistoryWnd(0, folder.WidePath("main.ini")));
  windows.emplace_back(new CPasswordWnd(L"a.pdf", L"/tmp/a.pdf", owner.GetHWND()));
  std::vector<testx::ServerPlace> before;
  std::vector<std::string> titles;
  int x = 20;
  for (auto& window : windows) {
    titles.push_back("dpi window " + std::to_string(titles.size()));
    ASSERT_NE(window->Create(nullptr, Utf8ToWide(titles.back()).c_str(), WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0,
                             0, 350, 300),
              nullptr);
    SetWindowPos(window->GetHWND(), nullptr, x, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rc{};
    GetWindowRect(window->GetHWND(), &rc);
    before.push_back(PlaceOf(rc));
    x += 40;
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    ASSERT_TRUE(PumpUntil([&] { return ShowsAt(windows[i]->GetHWND(), titles[i], before[i]); }))
        << titles[i] << " did not settle: " << Describe(windows[i]->GetHWND(), titles[i]);
  }

  ASSERT_TRUE(testx::SetScreenDpi(144));
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    CPaintManagerUI* manager = windows[i]->GetPaintManager();
    EXPECT_TRUE(PumpUntil([&] { return manager->GetDPIObj()->GetScale() == 150; })) << "the window kept its scale";
    const testx::ServerPlace expected{before[i].x, before[i].y, before[i].width * 3 / 2, before[i].height * 3 / 2};
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(windows[i]->GetHWND(), titles[i], expected); }))
        << Describe(windows[i]->GetHWND(), titles[i]);
  }
  // A late report of an earlier place must not have undone one reached before.
  for (size_t i = 0; i < windows.size(); ++i) {
    const testx::ServerPlace expected{before[i].x, before[i].y, before[i].width * 3 / 2, before[i].height * 3 / 2};
    EXPECT_TRUE(ShowsAt(windows[i]->GetHWND(), titles[i], expected)) << Describe(windows[i]->GetHWND(), titles[i]);
  }
  for (auto& window : windows) DestroyWindow(window->GetHWND());
  PumpUntil([] { return false; }, 50ms);
}

INSTANTIATE_TEST_SUITE_P(OnScreen, DpiOnScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });
