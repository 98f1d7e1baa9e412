// The exit question and a title-bar panel in real windows under a private X server:
// a real click on "确定" answers 1, the panel opened right after it stays until a real
// Escape, and screenshots of both are kept for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The name of the window that has the X focus, as another client sees it.
std::string FocusedWindowName() {
  const char* temp = std::getenv("TMPDIR");
  const std::string file = std::string(temp && *temp ? temp : "/tmp") + "/helm_focus_" + std::to_string(getpid());
  testx::Run({"sh", "-c", "xdotool getwindowfocus getwindowname > '" + file + "' 2>/dev/null"});
  std::string name;
  std::ifstream(file) >> name;
  std::remove(file.c_str());
  return name;
}

// One X server of our own for the test process; it goes after the last window, at exit.
testx::XvfbSession& Xvfb() {
  static testx::XvfbSession* session = new testx::XvfbSession;
  return *session;
}

TEST(WindowsOnScreen, ExitQuestionTakesARealClickAndThePanelShowsRightAfter) {
  ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
  HWND host = helmtest::CreateHostWindow();
  ASSERT_NE(host, nullptr);
  CTalk2Svr talk(host, false);

  int screenshot = -1;
  bool clicked = false;
  std::thread driver([&] {
    HWND question = nullptr;
    if (!testx::WaitUntil([&] { return (question = FindWindowW(L"message_wnd", L"ExitProgram")) != nullptr; })) return;
    if (testx::WaitUntilShown(question)) {
      screenshot = testx::Screenshot(question, HELM_EXIT_SCREENSHOT);
      // Reading the button's place from here is safe: the window has been laid out and waits for input.
      RECT button = helmtest::WindowObject<CMessageWnd>(question)->PaintManager().FindControl(L"Exit")->GetPos();
      POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
      ClientToScreen(question, &centre);
      clicked = testx::ClickAt(centre) == 0;
    }
    // Should the click be lost, the question must not hang the test.
    if (!testx::WaitUntil([&] { return !IsWindow(question); })) PostMessageW(question, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  const int answer = talk.MessageWndUI(ExitProgram, false, nullptr, false);
  driver.join();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(screenshot, 0);

  // The panel opens right after the modal question has gone: the question's late report
  // of losing the focus must not close it.
  talk.ShowTitleWndUI(ServiceInfo, POINT{580, 45}, 0);
  HWND panel = FindWindowW(L"UserInfo_wnd", L"UserInfo");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(helmtest::PumpUntil([&] { return !IsWindow(panel) || FocusedWindowName() == "UserInfo"; }, 20000));
  ASSERT_TRUE(IsWindow(panel)) << "the panel closed before Escape";
  testx::PresentNow(panel);
  EXPECT_EQ(testx::Screenshot(panel, HELM_PANEL_SCREENSHOT), 0);
  testx::Run({"xdotool", "key", "Escape"});
  EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); }, 20000));

  talk.ShowTitleWndUI(MenuInfo, POINT{580, 45}, 0);
  HWND menu = FindWindowW(L"UserInfo_wnd", L"UserInfo");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(helmtest::PumpUntil([menu] {
    HWND under = WindowFromPoint(testx::CentreOf(menu));
    return under && GetAncestor(under, GA_ROOT) == menu;
  }));
  testx::PresentNow(menu);
  EXPECT_EQ(testx::Screenshot(menu, HELM_MENU_SCREENSHOT), 0);
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(helmtest::PumpUntil([menu] { return !IsWindow(menu); }));
  DestroyWindow(host);
}

}  // namespace
