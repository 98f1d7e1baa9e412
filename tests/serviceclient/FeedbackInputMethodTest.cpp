// The service client's feedback window on a private X server with an input method
// (fcitx5 with pinyin): Ctrl+Space, "nihao", Space give "你好" in the description,
// and keys the input method does not take (Backspace) still edit it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "FeedbackWnd.h"
#include "InputMethodServer.h"
#include "SkinArchive.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"
#include "serviceclient/Talk2Svr.h"

using namespace Talk2Svr;

namespace {

std::string TemporaryFolder() {
  const char* temp = std::getenv("TMPDIR");
  return std::string(temp && *temp ? temp : "/tmp") + "/fcitx-" + std::to_string(getpid());
}

TEST(FeedbackInputMethod, PinyinArrivesInTheDescription) {
  xvfb::Session server;
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  xvfb::InputMethodServer inputMethod(TemporaryFolder());
  ASSERT_TRUE(inputMethod.ok()) << "fcitx5 did not come up";

  HWND host = helmtest::CreateHostWindow();
  ASSERT_NE(host, nullptr);
  CTalk2Svr talk(host, false);
  ASSERT_TRUE(UseHelmclientSkinArchive());
  auto* feedback = new ShowFeedBack(&talk);
  HWND hwnd = feedback->Create(host, L"feedBack", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  ASSERT_NE(hwnd, nullptr);
  feedback->CenterWindow();
  DuiLib::CControlUI* description = feedback->PaintManager().FindControl(L"feedInfo");
  ASSERT_NE(description, nullptr);

  // A person's hands, on their own thread while this one runs the window.
  std::atomic<bool> typed{false};
  std::atomic<bool> focused{false};
  std::thread hands([&] {
    if (xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "feedBack"}) != 0) return;
    // Read from here once the window is shown: it has been laid out and waits for input.
    RECT box = description->GetPos();
    POINT inside{box.left + 20, box.top + 20};
    ClientToScreen(hwnd, &inside);
    xvfb::Run({"xdotool", "mousemove", std::to_string(inside.x), std::to_string(inside.y), "click", "1"});
    // The description takes composed text once it has the window's input context.
    for (int tries = 0; tries < 400 && !ImmGetContext(hwnd); ++tries) usleep(50 * 1000);
    focused = ImmGetContext(hwnd) != nullptr;
    if (!focused) return;
    xvfb::Run({"xdotool", "key", "ctrl+space"});
    xvfb::Run({"xdotool", "type", "--delay", "30", "nihao"});
    xvfb::Run({"xdotool", "key", "space"});
    typed = true;
  });
  const bool arrived =
      helmtest::PumpUntil([&] { return typed && description->GetText() == L"你好"; }, 30000);
  hands.join();
  EXPECT_TRUE(focused) << "the description did not take the input context";
  EXPECT_TRUE(arrived) << "the description holds: " << WideToUtf8(description->GetText().GetData());

  std::thread backspace([] { xvfb::Run({"xdotool", "key", "BackSpace"}); });
  EXPECT_TRUE(helmtest::PumpUntil([&] { return description->GetText() == L"你"; }, 20000))
      << "the description holds: " << WideToUtf8(description->GetText().GetData());
  backspace.join();
  DestroyWindow(hwnd);
  DestroyWindow(host);
}

}  // namespace
