// ZROCR's secondary windows as a person sees them, at 100% and 150% and at the 97%
// and 144% that windows are fitted to on small screens: each on a
// private X server with real content, its controls checked (none outside its
// parent, overlapping a sibling, squeezed or cutting its text) and a screenshot
// kept under build/tests/gallery/; and one real click with xdotool.
#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CaptureTestSupport.h"
#include "GalleryOnScreen.h"
#include "HistoryWnd.h"
#include "MainAboutPic.h"
#include "MessageBoxWnd.h"
#include "MwssageWndOver.h"
#include "OcrTextWnd.h"
#include "PasswordWnd.h"
#include "Scale.h"
#include "ScrCaptureWnd.h"
#include "SelPage.h"
#include "WindowTestSupport.h"
#include "PumpOnScreen.h"
#include "XvfbSession.h"

using namespace DuiLib;

namespace {

using testx::PumpUntil;
using testx::PumpUntilShown;

class WindowsGallery : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testx::GalleryServer().Ok()) << "Xvfb did not start";
    // The scale the windows are made at: as if the desktop had it from the start.
    InjectDpiChange(static_cast<UINT>(GetParam() * 96 / 100));
    windows_test::UseZrocrSkin();
  }
  void TearDown() override { InjectDpiChange(96); }

  std::string Shot(const std::string& name) const {
    return std::string(WINDOWS_SCREENSHOT_DIR) + "/gallery/" + name + "-" + std::to_string(GetParam()) + ".png";
  }

  void Visit(WindowImplBase& window, const std::string& name) {
    testx::VisitShownWindow(window.GetHWND(), *window.GetPaintManager(), GetParam(), name, Shot(name));
  }

  // The result window with the host's blocks over the test picture, placed as the main
  // window places it over its page area, whose size grows with the scale.
  void ShowResultWindow(windows_test::ResultHost& host, COcrTextWnd& window) {
    host.path = Utf8ToWide(ZROCR_TEST_FIXTURES "/page_800x600.png");
    ASSERT_NE(window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 1060, 458), nullptr);
    const int scale = GetParam();
    SetWindowPos(window.GetHWND(), nullptr, 10, 10, 1060 * scale / 100, 458 * scale / 100, SWP_NOZORDER | SWP_NOACTIVATE);
    window.LoadPicture();
    window.ShowResult();
    window.ShowWindow(true, false);
  }

  // Creates the window centred on the screen, visits it and closes it.
  void Show(WindowImplBase* made, const std::string& name, HWND owner = nullptr) {
    std::unique_ptr<WindowImplBase> window(made);
    ASSERT_NE(window->Create(owner, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    EXPECT_TRUE(window->GetSkinError().IsEmpty()) << testing::PrintToString(window->GetSkinError().str());
    window->CenterWindow();
    window->ShowWindow(true, false);
    Visit(*window, name);
    DestroyWindow(window->GetHWND());
  }
};

TEST_P(WindowsGallery, EveryDialogAndNoticeFits) {
  windows_test::TempFolder folder;
  const std::wstring ini = folder.WidePath("main.ini");
  WritePrivateProfileStringW(L"PdfOcr", L"Count", L"3", ini.c_str());
  WritePrivateProfileStringW(L"PdfOcr", L"1", L"2026-12-01 10:00:00,/home/用户/文档/年度报告.pdf,/home/用户/输出/年度报告.docx",
                             ini.c_str());
  WritePrivateProfileStringW(L"PdfOcr", L"2",
                             L"2026-12-02 16:45:10,/home/用户/扫描/一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯.pdf,"
                             L"/home/用户/输出/一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯.docx",
                             ini.c_str());
  WritePrivateProfileStringW(L"PdfOcr", L"3", L"2026-12-03 08:05:00,/tmp/a.pdf,/tmp/a.txt", ini.c_str());
  // More batch runs than the list shows: they scroll, and none is drawn over "清空记录".
  WritePrivateProfileStringW(L"BatchOcr", L"Count", L"14", ini.c_str());
  for (int i = 1; i <= 14; ++i)
    WritePrivateProfileStringW(L"BatchOcr", std::to_wstring(i).c_str(),
                               (L"2026-12-04 09:" + std::to_wstring(10 + i) + L":00,/home/用户/图片/第" +
                                std::to_wstring(i) + L"张.png,/home/用户/输出/第" + std::to_wstring(i) + L"张.txt")
                                   .c_str(),
                               ini.c_str());
  windows_test::RecordingOwner owner;

  Show(new CMessageBoxWnd(L"温馨提示!", L"检测到该格式为PDF，请选择是否跳转到该模块？", L"", L"前往跳转", L"取消"),
       "windows-messagebox");
  Show(new CMessageBoxWnd(L"警告!", L"请添加文件后再操作!", L"", L"确定", L""), "windows-messagebox-one-button");
  Show(new CMwssageWndOver, "windows-list-full");
  Show(new CMainAboutPic, "windows-busy-tip");
  Show(new CScale, "windows-copied-toast");
  Show(new CHistoryWnd(4, ini), "windows-history");
  Show(new CHistoryWnd(1, ini), "windows-history-many");
  Show(new CHistoryWnd(0, ini), "windows-history-empty");
  Show(new CSelPage(0, owner.GetHWND()), "windows-page-range");
  Show(new CPasswordWnd(L"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯年度报告.pdf", L"/home/用户/文档/年度报告.pdf",
                        owner.GetHWND()),
       "windows-pdf-password");
}

TEST_P(WindowsGallery, ResultWindowShowsThePictureAndItsRows) {
  windows_test::ResultHost host;
  host.blocks = {windows_test::Block(100, 100, 700, 140, L"第一段识别文字"),
                 windows_test::Block(100, 250, 700, 290, L"第二段识别文字，较长的一行用来看换行与省略"),
                 windows_test::Block(100, 400, 700, 440, L"Third block 123")};
  COcrTextWnd window(&host);
  ASSERT_NO_FATAL_FAILURE(ShowResultWindow(host, window));
  SendMessageW(window.GetHWND(), WM_OCR_SELECT_BLOCK, 2, 1);
  Visit(window, "windows-result");
  DestroyWindow(window.GetHWND());
}

// A person moves the pointer onto a box of the picture in small steps: the screen
// shows the box filled and its number above it, in white, and its row turns red.
TEST_P(WindowsGallery, PointingAtABoxShowsItsFillAndNumber) {
  windows_test::ResultHost host;
  host.blocks = {windows_test::Block(100, 100, 700, 140, L"第一段识别文字"),
                 windows_test::Block(100, 250, 700, 290, L"第二段识别文字")};
  COcrTextWnd window(&host);
  ASSERT_NO_FATAL_FAILURE(ShowResultWindow(host, window));
  ASSERT_TRUE(PumpUntilShown(window.GetHWND()));
  CPaintManagerUI& manager = *window.GetPaintManager();
  auto* picture = static_cast<CButtonUser*>(manager.FindControl(L"showpic"));
  const RECT place = picture->GetPos(), box = picture->ScaledBox(1);
  // Client points: the box's middle, reached from 40 pixels above it (between the boxes).
  const POINT middle{place.left + (box.left + box.right) / 2, place.top + (box.top + box.bottom) / 2};
  std::vector<std::string> moves{"xdotool"};
  for (int y = middle.y - 40; y <= middle.y; y += 4) {
    POINT screen{middle.x, y};
    ClientToScreen(window.GetHWND(), &screen);
    moves.insert(moves.end(), {"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
  }
  ASSERT_EQ(testx::Run(moves), 0);
  // The toolkit has the last step once it holds its point.
  ASSERT_TRUE(PumpUntil([&] { return manager.GetMousePos().x == middle.x && manager.GetMousePos().y == middle.y; }));
  EXPECT_EQ(picture->label, L"2");
  auto* rows = static_cast<CListUI*>(manager.FindControl(L"HorShowPicLayout"));
  EXPECT_EQ(manager.FindSubControlByName(rows->GetItemAt(1), L"EditData")->GetTextColor(), 0xFFFF0000u);

  // The screen: the dark bar inside the box tinted red, and white where the number is.
  const std::string shot = Shot("windows-result-pointed-box");
  int tinted = 0, white = 0;
  auto look = [&] {
    if (testx::Screenshot(window.GetHWND(), shot) != 0) return false;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    tinted = white = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      const unsigned char* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      auto colour = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF; };
      for (int x = middle.x - 20; x < middle.x + 20; ++x) {
        const uint32_t c = colour(x, middle.y);
        tinted += (c >> 16 & 0xFF) >= (c >> 8 & 0xFF) + 10;
      }
      // The number stands 20 pixels above the box, 4 to the right of its left edge.
      const int left = place.left + box.left + 4, top = place.top + box.top - 20;
      for (int y = top; y < top + 20; ++y)
        for (int x = left; x < left + 20; ++x) white += colour(x, y) == 0xFFFFFF;
    }
    cairo_surface_destroy(image);
    return tinted == 40 && white > 0;
  };
  EXPECT_TRUE(PumpUntil(look)) << tinted << " of 40 pixels of the box are tinted, " << white
                               << " pixels are white where its number goes; see " << shot;
  DestroyWindow(window.GetHWND());
}

TEST_P(WindowsGallery, CaptureWindowWhileSelecting) {
  windows_test::TempFolder temp;
  setenv("TMPDIR", temp.Path().c_str(), 1);
  // Something of ours under the capture: dimmed outside the selection, bright inside it.
  CMessageBoxWnd under(L"温馨提示!", L"检测到该格式为PDF，请选择是否跳转到该模块？", L"", L"前往跳转", L"取消");
  ASSERT_NE(under.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  under.CenterWindow();
  ASSERT_TRUE(PumpUntilShown(under.GetHWND()));
  capture_test::OwnerWindow owner;
  OpenScrCapture(owner);
  CScrCaptureWnd* capture = GetScrCaptureWnd();
  ASSERT_TRUE(::IsWindow(capture->GetHWND()));
  // A drag still held: the selection, its border and the magnifier show.
  const int scale = GetParam();
  const POINT from{300 * scale / 100, 200 * scale / 100}, to{620 * scale / 100, 420 * scale / 100};
  ASSERT_TRUE(PumpUntilShown(capture->GetHWND()));
  ASSERT_EQ(testx::Run({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
                        "mousemove", std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2),
                        "mousemove", std::to_string(to.x), std::to_string(to.y)}),
            0);
  EXPECT_TRUE(PumpUntil([&] { return capture->GetSelectionRect().right == to.x; }));
  Visit(*capture, "windows-capture");
  ASSERT_EQ(testx::Run({"xdotool", "mouseup", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return !owner.captured.empty(); }));
  PumpUntil([] { return GetScrCaptureWnd() == nullptr || !IsWindow(GetScrCaptureWnd()->GetHWND()); });
  DestroyWindow(under.GetHWND());
}

TEST_P(WindowsGallery, MessageBoxAnswersARealClick) {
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

INSTANTIATE_TEST_SUITE_P(Scales, WindowsGallery, testing::Values(100, 150, 97, 144),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
