// The service client's windows under a private X server: a gallery of every window
// at 100% and 150% and at the fitted 97% and 144% (its controls checked: none outside
// its parent, overlapping a sibling, squeezed or cutting its text; a screenshot each in
// build/tests/gallery/);
// a real click on the exit question's "确定" answers 1, and the panel opened right
// after it stays until a real Escape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FeedbackWnd.h"
#include "GalleryOnScreen.h"
#include "LayoutCheck.h"
#include "MessageWnd.h"
#include "PumpOnScreen.h"
#include "SkinArchive.h"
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

TEST(WindowsOnScreen, ExitQuestionTakesARealClickAndThePanelShowsRightAfter) {
  ASSERT_TRUE(testx::GalleryServer().Ok()) << "Xvfb did not start";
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

class Gallery : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testx::GalleryServer().Ok()) << "Xvfb did not start";
    // The scale the windows are made at: as if the desktop had it from the start.
    InjectDpiChange(static_cast<UINT>(GetParam() * 96 / 100));
    host_ = helmtest::CreateHostWindow();
    ASSERT_NE(host_, nullptr);
    talk_ = std::make_unique<CTalk2Svr>(host_, false);
    ASSERT_TRUE(UseHelmclientSkinArchive());
  }
  void TearDown() override {
    talk_.reset();
    DestroyWindow(host_);
    InjectDpiChange(96);
  }

  void Visit(HWND window, DuiLib::CPaintManagerUI& manager, const std::string& name) {
    testx::VisitShownWindow(window, manager, GetParam(), name, Shot(name));
  }

  std::string Shot(const std::string& name) const {
    return std::string(HELM_GALLERY_DIR) + "/" + name + "-" + std::to_string(GetParam()) + ".png";
  }

  // A message window of that kind, shown without its modal loop; `fill` sets what the
  // service would have told.
  void ShowMessage(const wchar_t* kind, const wchar_t* title, const wchar_t* second, const wchar_t* ok,
                   const wchar_t* cancel, const std::string& name,
                   const std::function<void(DuiLib::CPaintManagerUI&)>& fill = nullptr) {
    auto* window = new CMessageWnd(title, second, ok, cancel, talk_.get(), kind, false);
    HWND hwnd = window->Create(host_, kind, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    ASSERT_NE(hwnd, nullptr);
    window->CenterWindow();
    if (fill) fill(window->PaintManager());
    Visit(hwnd, window->PaintManager(), name);
    DestroyWindow(hwnd);
  }

  HWND host_ = nullptr;
  std::unique_ptr<CTalk2Svr> talk_;
};

TEST_P(Gallery, EveryMessageWindowFits) {
  std::wstring version = L"2.1.0.5";
  talk_->SetVersionInfo(version);
  const auto notes = [](DuiLib::CPaintManagerUI& manager) {
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"NewVersion", L"最新版本: 2026.12.01"},
        {L"UpDateText", L"1. 识别速度提升\r2. 修正表格导出的问题\r3. 新增英文界面"},
        {L"FileSize", L"文件大小: 48.2MB"}};
    for (const auto& [name, text] : texts)
      if (DuiLib::CControlUI* control = manager.FindControl(name)) control->SetText(text);
  };
  ShowMessage(L"ExitProgram", L"软件关闭后将结束当前工作进程，确定要退出吗？", L"", L"", L"", "helm-exit");
  ShowMessage(L"MessageWnd", L"获取配置文件失败，请检查网络", L"", L"", L"", "helm-message");
  ShowMessage(L"AboutSoftware", L"VelmoraOCR文字识别", L"当前版本: 2.1.0.5", L"", L"", "helm-about",
              [](DuiLib::CPaintManagerUI& manager) { manager.FindControl(L"PicTure")->SetBkImage(L"Ocr80.png"); });
  ShowMessage(L"CopyRight", L"", L"", L"", L"", "helm-copyright", [](DuiLib::CPaintManagerUI& manager) {
    manager.FindControl(L"CopyRightText")
        ->SetText(L"本软件的著作权归开发者所有。\r未经书面许可，不得复制、修改、出租或以任何方式传播本软件的全部或部分内容。\r"
                  L"使用本软件即表示您同意上述条款。");
  });
  ShowMessage(L"UpGrade", L"", L"", L"", L"", "helm-upgrade", notes);
  // Eight lines of notes, expanded by "更多……": they scroll inside their box, and
  // nothing of them shows below it or outside the window.
  ShowMessage(L"UpGrade", L"", L"", L"", L"", "helm-upgrade-notes", [&](DuiLib::CPaintManagerUI& manager) {
    notes(manager);
    manager.FindControl(L"UpDateText")
        ->SetText(L"1. 识别速度提升，大图也能很快出结果\r2. 修正表格导出时列宽不对的问题\r3. 新增英文界面\r"
                  L"4. 截图识别支持多显示器\r5. 批量识别可以暂停和继续\r6. PDF识别保留原有的段落\r"
                  L"7. 历史记录可以按模式查看\r8. 修正高分屏下按钮模糊的问题");
    helmtest::Click(manager, L"More");
  });
  ShowMessage(L"UpGrade", L"", L"", L"", L"", "helm-upgrade-failed", [&](DuiLib::CPaintManagerUI& manager) {
    notes(manager);
    SendMessageW(manager.GetPaintWindow(), WM_UPGRADE_STATE, 0, 2);
  });
  ShowMessage(L"NewVersion", L"", L"", L"", L"", "helm-new-version", notes);
  ShowMessage(L"RebootExe", L"升级完成，请您重新启动此程序!", L"", L"", L"确定", "helm-restart");
}

TEST_P(Gallery, ThePanelsFit) {
  for (const wchar_t* kind : {L"ServiceInfo", L"MenuInfo"}) {
    auto* panel = new CUserInfoWnd(talk_.get(), kind);
    HWND hwnd = panel->Create(host_, L"UserInfo", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    ASSERT_NE(hwnd, nullptr);
    SetWindowPos(hwnd, HWND_TOP, 400, 60, 0, 0, SWP_NOSIZE);
    Visit(hwnd, panel->PaintManager(), std::string("helm-") + WideToUtf8(kind));
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
}

// Three pictures, the third with a long name: each label keeps inside the picture row.
TEST_P(Gallery, FeedbackWindowKeepsEveryPictureLabelInItsRow) {
  auto* feedback = new ShowFeedBack(talk_.get());
  HWND hwnd = feedback->Create(host_, L"feedBack", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  ASSERT_NE(hwnd, nullptr);
  feedback->CenterWindow();
  helmtest::Click(feedback->PaintManager(), L"submit");  // nothing to send: the refusal shows in red
  Visit(hwnd, feedback->PaintManager(), "helm-feedback");
  for (const wchar_t* path : {L"/tmp/a.png", L"/tmp/截图二.png", L"/tmp/一张名字非常非常长的问题截图_2026-12-01_10-00-00.png"})
    ASSERT_TRUE(feedback->AddPicture(path));
  Visit(hwnd, feedback->PaintManager(), "helm-feedback-pictures");
  auto* row = static_cast<DuiLib::CContainerUI*>(feedback->PaintManager().FindControl(L"AddHor"));
  const RECT box = row->GetPos();
  ASSERT_EQ(row->GetCount(), 6);
  for (int i = 0; i < row->GetCount(); ++i)
    EXPECT_TRUE(layout_check::Inside(row->GetItemAt(i)->GetPos(), box))
        << layout_check::Describe(row->GetItemAt(i)) << " " << layout_check::Text(row->GetItemAt(i)->GetPos())
        << " outside the picture row " << layout_check::Text(box);
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Scales, Gallery, testing::Values(100, 150, 97, 144),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
