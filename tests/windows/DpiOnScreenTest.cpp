// A DPI change in the middle of a session, as a user makes it (Xft.dpi in the root
// window's resources): every open window rescales and keeps its place. Without a
// window manager only: under openbox a late answer to an earlier move or resize
// still undoes the new place now and then.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "HistoryWnd.h"
#include "MessageBoxWnd.h"
#include "PasswordWnd.h"
#include "WindowManager.h"  // the screen DPI as a user sets it
#include "WindowTestSupport.h"
#include "PumpUntil.h"
#include "XvfbSession.h"

using namespace DuiLib;
using namespace std::chrono_literals;

namespace {

using testx::PumpUntil;

}  // namespace

TEST(DpiOnScreen, EveryOpenWindowRescalesAndKeepsItsPlace) {
  static testx::XvfbSession* xvfb = new testx::XvfbSession;
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  windows_test::UseZrocrSkin();
  windows_test::TempFolder folder;
  windows_test::RecordingOwner owner;
  std::vector<std::unique_ptr<WindowImplBase>> windows;
  windows.emplace_back(new CMessageBoxWnd(L"温馨提示!", L"请重新选择图片!", L"", L"知道了", L""));
  windows.emplace_back(new CHistoryWnd(0, folder.WidePath("main.ini")));
  windows.emplace_back(new CPasswordWnd(L"a.pdf", L"/tmp/a.pdf", owner.GetHWND()));
  std::vector<RECT> before;
  int x = 20;
  for (auto& window : windows) {
    ASSERT_NE(window->Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    SetWindowPos(window->GetHWND(), nullptr, x, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rc{};
    GetWindowRect(window->GetHWND(), &rc);
    before.push_back(rc);
    x += 40;
  }
  PumpUntil([] { return false; }, 200ms);

  ASSERT_TRUE(testx::SetScreenDpi(144));
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i);
    CPaintManagerUI* manager = windows[i]->GetPaintManager();
    EXPECT_TRUE(PumpUntil([&] { return manager->GetDPIObj()->GetScale() == 150; })) << "the window kept its scale";
    RECT now{};
    GetWindowRect(windows[i]->GetHWND(), &now);
    EXPECT_EQ(now.left, before[i].left);
    EXPECT_EQ(now.top, before[i].top);
    EXPECT_EQ(now.right - now.left, (before[i].right - before[i].left) * 3 / 2);
    EXPECT_EQ(now.bottom - now.top, (before[i].bottom - before[i].top) * 3 / 2);
  }
  for (auto& window : windows) DestroyWindow(window->GetHWND());
  PumpUntil([] { return false; }, 50ms);
}
