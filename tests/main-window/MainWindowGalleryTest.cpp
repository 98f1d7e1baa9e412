// The main window as a person sees it, on every page of every mode, at 100%,
// 125%, 150% and 200%, at the 97% and 144% it is fitted to on a 1366 x 768 screen
// with a task bar and on a 1920 x 1080 one at 200%, and at 90% and 115%: on a private X server, each page is screenshot (kept
// under the build's tests/gallery/) and its controls are checked: none lies
// outside its parent, overlaps a sibling, is squeezed below its size or cuts
// its text; the result window, where shown, lies exactly over the page area
// and covers no mode tab and no toolbar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>

#include "LayoutCheck.h"
#include "PdfFixtures.h"
#include "TestWindow.h"
#include "TextPicture.h"
#include "XvfbSession.h"
#include "platform/window.h"

namespace fs = std::filesystem;
using DuiLib::CControlUI;

namespace {

using layout_check::Overlap;
using layout_check::Text;

class Gallery : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Large enough for the window at 200%; one server for the process, made before its first window.
    static xvfb::Session session("2400x1700x24");
    ASSERT_TRUE(session.ok());
    char pattern[] = "/tmp/zrocr-gallery-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    SetProcessStartRecorderForTesting([](const ProcessStartRequest&) { return true; });
    shots = fs::path(ZROCR_TEST_BINARY_DIR) / "gallery";
    fs::create_directories(shots);
    // The scale the window is made at: as if the desktop had it from the start.
    InjectDpiChange(static_cast<UINT>(GetParam() * 96 / 100));
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
    ASSERT_TRUE(window->GetSkinError().IsEmpty()) << WideToUtf8(window->GetSkinError().GetData());
    ::SetWindowPos(window->GetHWND(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window->ShowWindow(true, true);
  }
  void TearDown() override {
    if (window && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    SetProcessStartRecorderForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void Settle() {
    const auto until = GetTickCount() + 600;
    window->PumpUntil([&] { return GetTickCount() >= until; });
  }

  RECT ScreenRect(CControlUI* control) {
    RECT r = control->GetPos();
    POINT corner{r.left, r.top};
    ClientToScreen(window->GetHWND(), &corner);
    return RECT{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
  }

  // Checks the page and saves its screenshot; `resultShown` says whether the result window must be up.
  void Visit(const std::string& page, bool resultShown) {
    SCOPED_TRACE(page);
    Settle();
    for (const std::string& fault : layout_check::Faults(*window->GetPaintManager())) ADD_FAILURE() << page << ": " << fault;

    // Only the chosen mode's tab is underlined.
    if (window->Visible(L"ctnClient")) {
      for (const wchar_t* name : {L"opt_solaocr", L"opt_batchocr", L"opt_captureocr", L"opt_invoiceocr", L"opt_pdfocr"}) {
        CControlUI* option = window->Find(name);
        CControlUI* underline = window->GetPaintManager()->FindSubControlByName(option->GetParent(), L"xxx");
        EXPECT_EQ(underline->IsVisible(), IsSelectedOption(option)) << WideToUtf8(name);
      }
    }

    COcrTextWnd* result = window->resultWindow();
    const bool shown = result && IsWindowVisible(result->GetHWND());
    EXPECT_EQ(shown, resultShown);
    if (shown) {
      RECT over{};
      GetWindowRect(result->GetHWND(), &over);
      for (const wchar_t* option : {L"opt_solaocr", L"opt_batchocr", L"opt_captureocr", L"opt_invoiceocr", L"opt_pdfocr"})
        EXPECT_FALSE(Overlap(over, ScreenRect(window->Find(option)))) << WideToUtf8(option) << " is covered";
      // Not a line of the page shows above or below it, and the toolbar stays free.
      const RECT pageArea = ScreenRect(window->pages()), toolbar = ScreenRect(window->Find(L"toolbar"));
      EXPECT_EQ(over.top, pageArea.top) << Text(over) << " over the page " << Text(pageArea);
      EXPECT_EQ(over.bottom, pageArea.bottom) << Text(over) << " over the page " << Text(pageArea);
      EXPECT_EQ(over.left, pageArea.left);
      EXPECT_EQ(over.right, pageArea.right);
      EXPECT_FALSE(Overlap(over, toolbar));
    }

    RECT frame{};
    GetWindowRect(window->GetHWND(), &frame);
    const std::string shot = (shots / ("main-" + std::to_string(GetParam()) + "-" + page + ".png")).string();
    EXPECT_TRUE(layout_check::SaveScreenArea(frame, shot));
  }

  void Send(UINT message, const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    ::SendMessageW(window->GetHWND(), message, reinterpret_cast<WPARAM>(wide.c_str()), 0);
    window->WaitForPicture();
  }

  std::string folder;
  fs::path shots;
  std::unique_ptr<TestWindow> window;
};

TEST_P(Gallery, EveryPageOfEveryModeFitsAndTheResultWindowCoversOnlyThePage) {
  const fs::path pictures = folder;
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 1,280.00"}, 36, pictures / "first.png");
  zrocr_pictures::WriteTextPng({"Receipt 4096"}, 36, pictures / "second.png");
  zrocr_pictures::WriteTextPng({"A picture of some width", "with three lines", "of text on it"}, 40, pictures / "capture.png");
  testing_support::WriteTextPdf(pictures / "document.pdf", 2);

  Visit("home", false);
  // A related tool's download: its button moves up over its progress row.
  for (const wchar_t* button : {L"btnrelate", L"btnrelate_pic"}) window->Find(button)->SetAttribute(L"padding", L"2,0,0,0");
  for (const wchar_t* row : {L"horprogress", L"horprogress_pic"}) window->Find(row)->SetVisible(true);
  Visit("home-downloading", false);
  for (const wchar_t* button : {L"btnrelate", L"btnrelate_pic"}) window->Find(button)->SetAttribute(L"padding", L"2,10,0,0");
  for (const wchar_t* row : {L"horprogress", L"horprogress_pic"}) window->Find(row)->SetVisible(false);
  window->Click(L"btn_solaocr");
  Visit("single-start", false);
  Send(WM_ADD_FILE, pictures / "first.png");
  ASSERT_EQ(window->pages()->GetCurSel(), 5);
  Visit("single-picture", true);

  window->Click(L"opt_batchocr");
  Visit("batch-start", false);
  for (const char* name : {"first.png", "second.png", "capture.png"}) Send(WM_ADD_FILE, pictures / name);
  ASSERT_EQ(window->pages()->GetCurSel(), 7);
  Visit("batch-list", false);

  window->Click(L"opt_captureocr");
  Visit("capture-start", false);
  const std::wstring captured = Utf8ToWide((pictures / "capture.png").string());
  ::SendMessageW(window->GetHWND(), WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(captured.c_str()));
  window->WaitForPicture();
  ASSERT_EQ(window->pages()->GetCurSel(), 5);
  Visit("capture-picture", true);

  window->Click(L"opt_invoiceocr");
  Visit("card-kinds", false);
  window->Click(L"btn_bankcard");
  Visit("card-add", false);
  for (const char* name : {"first.png", "second.png"}) Send(WM_ADD_FILE, pictures / name);
  ASSERT_EQ(window->pages()->GetCurSel(), 8);
  Visit("card-list", false);

  window->Click(L"opt_pdfocr");
  Visit("pdf-start", false);
  Send(WM_ADD_FILE, pictures / "document.pdf");
  ::SendMessageW(window->GetHWND(), WM_READ_PDF_PAGES, 0, 0);
  EXPECT_TRUE(window->PumpUntil([&] { return window->RowText(L"list_pdfOcr", 0, L"filepage") != L"读取中"; }));
  Visit("pdf-list", false);

  // Back in single-image mode its picture and result window come back over the page.
  window->Click(L"opt_solaocr");
  Visit("single-again", true);
}

// A right click on the result text: the drawn menu shows 全选 and 复制 with their pictures.
TEST_P(Gallery, ResultTextMenuShowsItsPictures) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, fs::path(folder) / "first.png");
  zrocr_pictures::WriteTextPng({"Receipt 4096"}, 36, fs::path(folder) / "second.png");
  window->Click(L"btn_batchocr");
  for (const char* name : {"first.png", "second.png"}) Send(WM_ADD_FILE, fs::path(folder) / name);
  ASSERT_EQ(window->pages()->GetCurSel(), 7);
  window->RowControl(L"list_BatchocrOrInvoice", 1, L"progress_text")->SetUserData(L"Receipt 4096");
  static_cast<DuiLib::CListUI*>(window->Find(L"list_BatchocrOrInvoice"))->SelectItem(1);
  Settle();
  POINT inside{};
  {
    const RECT text = ScreenRect(window->Find(L"Batch_ocrtext"));
    inside = POINT{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
  }
  SetCursorPos(inside.x, inside.y);
  // The menu runs its own loop on this thread: another one takes its picture and closes it.
  std::atomic<bool> shot{false};
  std::thread driver([&] {
    HWND menu = nullptr;
    const auto until = GetTickCount() + 20000;
    while (!(menu = FindWindowW(L"ZrPopupMenu", nullptr)) && GetTickCount() < until) Sleep(20);
    if (!menu) return;
    RECT frame{};
    const auto shown = [&] {
      GetWindowRect(menu, &frame);
      return WindowFromPoint(POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}) == menu;
    };
    while (!shown() && GetTickCount() < until) Sleep(20);
    // Painted now, and the server has the picture once it answers the question after it.
    RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    shown();
    shot = layout_check::SaveScreenArea(frame, (shots / ("menu-" + std::to_string(GetParam()) + "-result-text.png")).string());
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  POINT client = inside;
  ScreenToClient(window->GetHWND(), &client);
  ::SendMessageW(window->GetHWND(), WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  driver.join();
  EXPECT_TRUE(shot);
}

INSTANTIATE_TEST_SUITE_P(Scales, Gallery, ::testing::Values(100, 125, 150, 200, 90, 97, 115, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
