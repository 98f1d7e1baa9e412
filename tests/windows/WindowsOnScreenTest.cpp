// Each secondary window on a private X server: shown with its skin, saved as a
// picture (build/tests/windows_<class>.png), and one real click with xdotool.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "HistoryWnd.h"
#include "MainAboutPic.h"
#include "MessageBoxWnd.h"
#include "MwssageWndOver.h"
#include "OcrTextWnd.h"
#include "PasswordWnd.h"
#include "Scale.h"
#include "SelPage.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"

using namespace DuiLib;
using namespace std::chrono_literals;

namespace {

testx::XvfbSession& Xvfb() {
  static testx::XvfbSession* session = new testx::XvfbSession;
  return *session;
}

// Runs this thread's messages until the condition holds.
bool PumpUntil(const std::function<bool()>& condition) {
  MSG msg;
  return testx::WaitUntil([&] {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return condition();
  });
}

// Runs this thread's messages until the X server shows the window, then has its
// latest picture presented.
bool PumpUntilShown(HWND window) {
  const bool shown = PumpUntil([&] {
    HWND under = WindowFromPoint(testx::CentreOf(window));
    return under && GetAncestor(under, GA_ROOT) == window;
  });
  testx::PresentNow(window);
  return shown;
}

class OnScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
    windows_test::UseZrocrSkin();
  }
};

}  // namespace

TEST_F(OnScreen, EveryWindowShowsItsSkin) {
  windows_test::TempFolder folder;
  std::wstring ini = folder.WidePath("main.ini");
  WritePrivateProfileStringW(L"PdfOcr", L"Count", L"2", ini.c_str());
  WritePrivateProfileStringW(L"PdfOcr", L"1", L"2026-12-01 10:00:00,/home/用户/文档/年度报告.pdf,/home/用户/输出/年度报告.docx",
                             ini.c_str());
  WritePrivateProfileStringW(L"PdfOcr", L"2",
                             L"2026-12-02 16:45:10,/home/用户/扫描/一二三四五六七八九十甲乙丙丁.pdf,/home/用户/输出/b.docx",
                             ini.c_str());
  windows_test::RecordingOwner owner;
  struct Case {
    const char* file;
    std::function<WindowImplBase*()> make;
  };
  const Case cases[] = {
      {"messagebox", [] { return new CMessageBoxWnd(L"温馨提示!", L"检测到该格式为PDF，请选择是否跳转到该模块？", L"",
                                                    L"前往跳转", L"取消"); }},
      {"messageover", [] { return new CMwssageWndOver; }},
      {"tips", [] { return new CMainAboutPic; }},
      {"scale", [] { return new CScale; }},
      {"history", [&] { return new CHistoryWnd(4, ini); }},
      {"selpage", [&] { return new CSelPage(0, owner.GetHWND()); }},
      {"password", [&] { return new CPasswordWnd(L"年度报告.pdf", L"/home/用户/文档/年度报告.pdf", owner.GetHWND()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<WindowImplBase> window(c.make());
    ASSERT_NE(window->Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    EXPECT_TRUE(window->GetSkinError().IsEmpty()) << testing::PrintToString(window->GetSkinError().str());
    window->CenterWindow();
    window->ShowWindow(true, false);
    EXPECT_TRUE(PumpUntilShown(window->GetHWND()));
    std::string picture = std::string(WINDOWS_SCREENSHOT_DIR) + "/windows_" + c.file + ".png";
    EXPECT_TRUE(SaveWindowImage(window->GetHWND(), picture.c_str()));
    DestroyWindow(window->GetHWND());
  }
}

TEST_F(OnScreen, ResultWindowShowsThePictureBoxesAndRows) {
  windows_test::ResultHost host;
  host.path = Utf8ToWide(ZROCR_TEST_FIXTURES "/page_800x600.png");
  host.blocks = {windows_test::Block(100, 100, 700, 140, L"第一段识别文字"),
                 windows_test::Block(100, 250, 700, 290, L"第二段识别文字，较长的一行用来看换行与省略"),
                 windows_test::Block(100, 400, 700, 440, L"Third block 123")};
  COcrTextWnd window(&host);
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 1060, 458), nullptr);
  // The main window places it over its picture area; here it must fit the 1024-wide screen.
  SetWindowPos(window.GetHWND(), nullptr, 10, 100, 1000, 458, SWP_NOZORDER | SWP_NOACTIVATE);
  window.LoadPicture();
  window.ShowResult();
  window.ShowWindow(true, false);
  EXPECT_TRUE(PumpUntilShown(window.GetHWND()));
  SendMessageW(window.GetHWND(), WM_OCR_SELECT_BLOCK, 2, 1);
  testx::PresentNow(window.GetHWND());
  std::string picture = std::string(WINDOWS_SCREENSHOT_DIR) + "/windows_ocrwriting.png";
  EXPECT_TRUE(SaveWindowImage(window.GetHWND(), picture.c_str()));
  DestroyWindow(window.GetHWND());
}

TEST_F(OnScreen, MessageBoxAnswersARealClick) {
  CMessageBoxWnd box(L"警告!", L"请添加文件后再操作!", L"", L"确定", L"取消");
  ASSERT_NE(box.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  box.CenterWindow();
  std::atomic<bool> clicked{false}, finished{false};
  std::thread driver([&] {
    // Once the X server shows the box it has been laid out, and a click at its button reaches it.
    if (testx::WaitUntilShown(box.GetHWND())) {
      RECT rc = box.GetPaintManager()->FindControl(L"btn_cancel")->GetPos();
      POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      ClientToScreen(box.GetHWND(), &pt);
      clicked = testx::ClickAt(pt) == 0;
    }
    // Should the click be lost, the box must not hang the test.
    if (!testx::WaitUntil([&] { return finished.load(); })) PostMessageW(box.GetHWND(), WM_CLOSE, 99, 0);
  });
  UINT result = box.ShowModal();
  finished = true;
  driver.join();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(result, static_cast<UINT>(IDCANCEL));
}
