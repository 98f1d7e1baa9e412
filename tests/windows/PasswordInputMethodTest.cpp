// The PDF password dialog on a private X server with an input method (fcitx5 with
// pinyin): what is typed into the password edit arrives as typed, masked, and no
// composition shows it in clear text beside the field.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "CaptureTestSupport.h"
#include "InputMethodServer.h"
#include "PasswordWnd.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"

namespace {

TEST(PasswordInputMethod, ThePasswordEditTakesNoComposition) {
  xvfb::Session server;
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  windows_test::TempFolder folder;
  xvfb::InputMethodServer inputMethod(folder.Path() + "/fcitx");
  ASSERT_TRUE(inputMethod.ok()) << "fcitx5 did not come up";

  windows_test::UseZrocrSkin();
  windows_test::RecordingOwner owner;
  CPasswordWnd dialog(L"a.pdf", L"/tmp/a.pdf", owner.GetHWND());
  HWND hwnd = dialog.Create(owner.GetHWND(), L"password", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  ASSERT_NE(hwnd, nullptr);
  dialog.CenterWindow();
  DuiLib::CControlUI* edit = dialog.GetPaintManager()->FindControl(L"edt_password");
  ASSERT_NE(edit, nullptr);

  // A person's hands, on their own thread while this one runs the window: a click in
  // the edit, the input method switched on, the pinyin of 密码 and Space.
  std::atomic<bool> typed{false};
  std::thread hands([&] {
    if (xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "password"}) != 0) return;
    RECT box = edit->GetPos();
    POINT inside{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(hwnd, &inside);
    xvfb::Run({"xdotool", "mousemove", std::to_string(inside.x), std::to_string(inside.y), "click", "1"});
    xvfb::Run({"xdotool", "key", "ctrl+space"});
    xvfb::Run({"xdotool", "type", "--delay", "30", "mima"});
    xvfb::Run({"xdotool", "key", "space"});
    typed = true;
  });
  const bool asTyped = capture_test::PumpUntil(
      [&] { return typed && edit->GetText().Find(L"mima ") >= 0; }, std::chrono::milliseconds(30000));
  hands.join();
  EXPECT_TRUE(asTyped) << "the edit holds: " << WideToUtf8(edit->GetText().GetData());
  EXPECT_EQ(ImmGetContext(hwnd), nullptr) << "the password edit took an input context";
  DestroyWindow(hwnd);
}

}  // namespace
