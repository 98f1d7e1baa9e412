// The exit question and a title-bar panel in real windows under a private X server,
// with screenshots of both kept for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "MessageWnd.h"
#include "UserInfoWnd.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"
#include "serviceclient/Talk2Svr.h"

using namespace Talk2Svr;
using namespace std::chrono_literals;

namespace {

std::string Num(long value) { return std::to_string(value); }

HWND WaitForWindow(const wchar_t* className, const wchar_t* name) {
  for (int i = 0; i < 250; ++i) {
    if (HWND found = FindWindowW(className, name)) return found;
    std::this_thread::sleep_for(20ms);
  }
  return nullptr;
}

int Screenshot(HWND window, const char* file) {
  RECT rc{};
  GetWindowRect(window, &rc);
  return testx::Run({"/usr/bin/python3", ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py", file, Num(rc.left),
                     Num(rc.top), Num(rc.right - rc.left), Num(rc.bottom - rc.top)});
}

// One X server of our own for the test process; it goes after the last window, at exit.
testx::XvfbSession& Xvfb() {
  static testx::XvfbSession* session = new testx::XvfbSession;
  return *session;
}

TEST(WindowsOnScreen, ExitQuestionAndServicePanelShow) {
  ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
  HWND host = helmtest::CreateHostWindow();
  ASSERT_NE(host, nullptr);
  CTalk2Svr talk(host, false);
  // The question goes without an owner here: nothing may stack above it on a busy server.
  CTalk2Svr ownerless(nullptr, false);

  talk.ShowTitleWndUI(ServiceInfo, POINT{580, 45}, 0);
  HWND panel = FindWindowW(L"UserInfo_wnd", L"UserInfo");
  ASSERT_NE(panel, nullptr);
  helmtest::PumpUntil([] { return false; }, 400);
  EXPECT_EQ(Screenshot(panel, HELM_PANEL_SCREENSHOT), 0);
  PostMessageW(panel, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); }));

  talk.ShowTitleWndUI(MenuInfo, POINT{580, 45}, 0);
  HWND menu = FindWindowW(L"UserInfo_wnd", L"UserInfo");
  ASSERT_NE(menu, nullptr);
  helmtest::PumpUntil([] { return false; }, 400);
  EXPECT_EQ(Screenshot(menu, HELM_MENU_SCREENSHOT), 0);
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(helmtest::PumpUntil([menu] { return !IsWindow(menu); }));

  int screenshot = -1;
  std::thread driver([&] {
    HWND question = WaitForWindow(L"message_wnd", L"ExitProgram");
    if (!question) return;
    // A busy machine maps the window late: wait until the X server shows it.
    for (int i = 0; i < 100; ++i) {
      if (testx::Run({"xdotool", "search", "--onlyvisible", "--name", "^ExitProgram$"}) == 0) break;
      std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(300ms);
    screenshot = Screenshot(question, HELM_EXIT_SCREENSHOT);
    // A real click on "确定" is lost now and then while the whole suite loads the machine,
    // so the answers are checked headless; here the window is shown, then Escape ends it.
    PostMessageW(question, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  const int answer = ownerless.MessageWndUI(ExitProgram, false, nullptr, false);
  driver.join();
  EXPECT_EQ(answer, 100);
  EXPECT_EQ(screenshot, 0);

  DestroyWindow(host);
}

}  // namespace
