// The main window as a person sees it, on every page of every mode, at 100%,
// 125%, 150% and 200%: on a private X server, each page is screenshot (kept
// under the build's tests/gallery/) and its controls are checked: none lies
// outside its parent, overlaps a sibling, is squeezed below its size or cuts
// its text; the result window, where shown, lies exactly over the page area
// and covers no mode tab and no toolbar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "PdfFixtures.h"
#include "TestWindow.h"
#include "TextPicture.h"
#include "XvfbSession.h"
#include "platform/window.h"

namespace fs = std::filesystem;
using DuiLib::CControlUI;

namespace {

std::string Describe(CControlUI* control) {
  std::string name = WideToUtf8(control->GetName().GetData());
  if (name.empty()) name = "<" + WideToUtf8(control->GetClass()) + " \"" + WideToUtf8(control->GetText().GetData()) + "\">";
  return name;
}

std::string Rect(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  return out.str();
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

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
    dc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    if (dc) DeleteDC(dc);
    if (window && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    SetProcessStartRecorderForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void Settle() {
    const auto until = GetTickCount() + 600;
    window->PumpUntil([&] { return GetTickCount() >= until; });
  }

  // The faults of one control and, recursively, of its visible children.
  void CheckControl(CControlUI* control, std::vector<std::string>& faults) {
    const RECT box = control->GetPos();
    auto* container = static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container"));
    // A list's rows scroll inside it: they are checked against the list's view only when they fit it.
    const bool scrolls = container && container->GetVerticalScrollBar() && container->GetVerticalScrollBar()->IsVisible();
    if (!Empty(box)) {
      const int fixedWidth = control->GetFixedWidth(), fixedHeight = control->GetFixedHeight();
      if (fixedWidth > 0 && box.right - box.left < fixedWidth)
        faults.push_back(Describe(control) + " squeezed to width " + std::to_string(box.right - box.left) + " of " +
                         std::to_string(fixedWidth));
      if (fixedHeight > 0 && box.bottom - box.top < fixedHeight)
        faults.push_back(Describe(control) + " squeezed to height " + std::to_string(box.bottom - box.top) + " of " +
                         std::to_string(fixedHeight));
      CheckText(control, faults);
    }
    if (!container) return;
    std::vector<CControlUI*> placed;
    for (int i = 0; i < container->GetCount(); ++i) {
      CControlUI* child = container->GetItemAt(i);
      if (!child->IsVisible()) continue;
      const RECT inner = child->GetPos();
      if (!child->IsFloat() && !Empty(inner)) {
        if (!scrolls && !Inside(inner, box))
          faults.push_back(Describe(child) + " " + Rect(inner) + " lies outside its parent " + Describe(control) + " " + Rect(box));
        for (CControlUI* other : placed)
          if (Overlap(inner, other->GetPos())) faults.push_back(Describe(child) + " overlaps " + Describe(other));
        placed.push_back(child);
      }
      CheckControl(child, faults);
    }
  }

  // Single-line text must fit its control inside the text padding.
  void CheckText(CControlUI* control, std::vector<std::string>& faults) {
    if (control->GetText().IsEmpty() || !control->GetInterface(L"Label") || control->GetInterface(L"Edit") ||
        control->GetInterface(L"RichEdit"))
      return;
    const UINT style = control->GetTextStyle();
    if (!(style & DT_SINGLELINE) || (style & DT_END_ELLIPSIS)) return;
    const SIZE text = DuiLib::CRenderEngine::GetTextSize(dc, window->GetPaintManager(), control->GetText().GetData(),
                                                         control->GetFont(), style);
    const RECT box = control->GetPos(), padding = control->GetTextPadding();
    const int width = box.right - box.left - padding.left - padding.right;
    const int height = box.bottom - box.top - padding.top - padding.bottom;
    if (text.cx > width || text.cy > height)
      faults.push_back(Describe(control) + " cuts its text: " + std::to_string(text.cx) + "x" + std::to_string(text.cy) +
                       " in " + std::to_string(width) + "x" + std::to_string(height));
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
    std::vector<std::string> faults;
    CheckControl(window->GetPaintManager()->GetRoot(), faults);
    for (const std::string& fault : faults) ADD_FAILURE() << page << ": " << fault;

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
      EXPECT_EQ(over.top, pageArea.top) << Rect(over) << " over the page " << Rect(pageArea);
      EXPECT_EQ(over.bottom, pageArea.bottom) << Rect(over) << " over the page " << Rect(pageArea);
      EXPECT_EQ(over.left, pageArea.left);
      EXPECT_EQ(over.right, pageArea.right);
      EXPECT_FALSE(Overlap(over, toolbar));
    }

    RECT frame{};
    GetWindowRect(window->GetHWND(), &frame);
    const std::string shot = (shots / ("main-" + std::to_string(GetParam()) + "-" + page + ".png")).string();
    const std::string command = "/usr/bin/python3 '" ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py' '" + shot + "' " +
                                std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
                                std::to_string(frame.right - frame.left) + " " + std::to_string(frame.bottom - frame.top);
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  void Send(UINT message, const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    ::SendMessageW(window->GetHWND(), message, reinterpret_cast<WPARAM>(wide.c_str()), 0);
  }

  std::string folder;
  fs::path shots;
  std::unique_ptr<TestWindow> window;
  HDC dc = nullptr;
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

INSTANTIATE_TEST_SUITE_P(Scales, Gallery, ::testing::Values(100, 125, 150, 200),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
