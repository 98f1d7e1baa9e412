// The exit question and a title-bar panel in real windows under a private X server:
// a real click on "确定" answers 1, Escape closes the panel, and screenshots of both are
// kept for a person to look at.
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

TEST(WindowsOnScreen, ExitQuestionTakesARealClickAndThePanelShows) {
  ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
  HWND host = helmtest::CreateHostWindow();
  ASSERT_NE(host, nullptr);
  CTalk2Svr talk(host, false);
  // The question goes without an owner here: nothing may stack above it on a busy server.
  CTalk2Svr ownerless(nullptr, false);

  int screenshot = -1;
  std::thread driver([&] {
    HWND question = WaitForWindow(L"message_wnd", L"ExitProgram");
    if (!question) return;
    std::this_thread::sleep_for(400ms);
    // The question belongs above the host it is centred on; a busy server may not have
    // stacked it there yet.
    testx::Run({"xdotool", "search", "--name", "^ExitProgram$", "windowraise"});
    std::this_thread::sleep_for(100ms);
    screenshot = Screenshot(question, HELM_EXIT_SCREENSHOT);
    // A busy machine may map the window late: the click is repeated until it lands, and
    // Escape ends the question at last, so that a lost click fails instead of hanging.
    for (int attempt = 0; attempt < 5 && IsWindow(question); ++attempt) {
      if (attempt > 0) testx::Run({"xdotool", "search", "--name", "^ExitProgram$", "windowraise"});
      // Reading the button's place from here is safe: the window's thread waits for input.
      RECT button = helmtest::WindowObject<CMessageWnd>(question)->PaintManager().FindControl(L"Exit")->GetPos();
      POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
      ClientToScreen(question, &centre);
      testx::Run({"xdotool", "mousemove", Num(centre.x), Num(centre.y)});
      std::this_thread::sleep_for(80ms);
      testx::Run({"xdotool", "click", "1"});
      for (int i = 0; i < 50 && IsWindow(question); ++i) std::this_thread::sleep_for(20ms);
    }
    if (IsWindow(question)) PostMessageW(question, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  const int answer = ownerless.MessageWndUI(ExitProgram, false, nullptr, false);
  driver.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(screenshot, 0);

  talk.ShowTitleWndUI(ServiceInfo, POINT{580, 45}, 0);
  HWND panel = FindWindowW(L"UserInfo_wnd", L"UserInfo");
  ASSERT_NE(panel, nullptr);
  helmtest::PumpUntil([] { return false; }, 400);
  EXPECT_EQ(Screenshot(panel, HELM_PANEL_SCREENSHOT), 0);
  testx::Run({"xdotool", "key", "Escape"});
  EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); }));
  DestroyWindow(host);
}

}  // namespace
