// The layout-editing mode in a real window under a private X server: a real
// xdotool drag moves a marked control, the screenshot taken while the button
// is held shows the guide lines and the offsets, and the drop rewrites the
// skin file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "EditedSkin.h"
#include "XvfbSession.h"
#include "platform/win32.h"
#include "toolkit-ext/LayoutEditMode.h"

using namespace DuiLib;
using namespace layout_edit_test;
using namespace std::chrono_literals;

namespace {

class EditedWindow : public WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"LayoutEditWindow"; }
  CDuiString GetSkinFile() override { return L"skin.xml"; }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"windowinit") shown = true;
    WindowImplBase::Notify(msg);
  }
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
  }
  POINT ScreenCentre(const wchar_t* name) {
    RECT rc = m_pm.FindControl(name)->GetPos();
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(m_hWnd, &pt);
    return pt;
  }
  std::atomic<bool> shown{false};
};

std::string Num(long value) { return std::to_string(value); }

}  // namespace

TEST(LayoutEditWindow, RealDragShowsGuidesAndOffsetsAndRewritesTheSkin) {
  // The X server outlives the window's connection; it goes at exit, after the last client.
  static auto* xvfb = new testx::XvfbSession;
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  TempFolder folder;
  std::filesystem::path skinFile = folder.Path() / "skin.xml";
  WriteFile(skinFile, SkinText("true", skinFile.string()));
  CPaintManagerUI::SetResourcePath(folder.Path().wstring().c_str());
  LayoutEdit::InstallLayoutEditMode();

  auto* window = new EditedWindow;
  ASSERT_NE(window->Create(nullptr, L"LayoutEditWindow", WS_POPUP | WS_VISIBLE, 0), nullptr);
  ASSERT_TRUE(window->GetSkinError().IsEmpty()) << testing::PrintToString(window->GetSkinError().str());
  window->CenterWindow();
  window->ShowWindow(true, true);

  std::vector<std::string> failures;
  std::thread driver([&] {
    if (!testx::WaitUntil([&] { return window->shown.load(); }) || !testx::WaitUntilShown(window->GetHWND()))
      failures.push_back("the window was painted and shown");
    // A fixed-width button: a stretching control meets the right edge as soon as it moves right.
    const POINT grab = window->ScreenCentre(L"go");
    std::vector<std::string> drag{"xdotool", "mousemove", Num(grab.x), Num(grab.y), "mousedown", "1"};
    for (int step = 1; step <= 5; ++step) drag.insert(drag.end(), {"mousemove", Num(grab.x + step * 4), Num(grab.y + step * 6)});
    testx::Run(drag);
    // The picture is taken once the control has followed the pointer all the way.
    if (!testx::WaitUntil([&] {
          const POINT now = window->ScreenCentre(L"go");
          return now.x == grab.x + 20 && now.y == grab.y + 30;
        }))
      failures.push_back("the control followed the drag");
    testx::PresentNow(window->GetHWND());
    if (testx::Screenshot(window->GetHWND(), LAYOUT_EDIT_SCREENSHOT) != 0) failures.push_back("the screenshot was saved");
    testx::Run({"xdotool", "mouseup", "1"});
    if (!testx::WaitUntil([&] { return AttributeOf(skinFile, "go", "padding") == "20,30"; }))
      failures.push_back("the drop wrote padding 20,30, not " + AttributeOf(skinFile, "go", "padding"));
    PostMessageW(window->GetHWND(), WM_CLOSE, 0, 0);
  });
  CPaintManagerUI::MessageLoop();
  driver.join();
  delete window;
  for (const auto& failure : failures) ADD_FAILURE() << "not seen: " << failure;
  EXPECT_EQ(AttributeOf(skinFile, "go", "showline"), "true");
}
