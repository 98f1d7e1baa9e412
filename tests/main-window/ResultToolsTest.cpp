// The main window's tools around the result, without a display: the zoom
// buttons, the copied toast, Escape, the related tools' progress rows, what
// the result window shows when a picture cannot be used, and the result
// text's menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PdfFixtures.h"
#include "ScrCaptureWnd.h"
#include "TestWindow.h"
#include "TextPicture.h"
#include "ocrclient/PubData.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"

namespace {

using testing_support::TempFolder;
using testing_support::WideFromUtf8;

class ResultTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { unsetenv("DISPLAY"); }

  void SetUp() override {
    SetProcessStartRecorderForTesting([](const ProcessStartRequest&) { return true; });
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
  }
  void TearDown() override {
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    window.reset();
    SetProcessStartRecorderForTesting(nullptr);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = ::SendMessageW(window->GetHWND(), message, wParam, lParam);
    window->WaitForPicture();
    return result;
  }
  void AddPicture(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    Send(WM_ADD_FILE, reinterpret_cast<WPARAM>(wide.c_str()));
  }
  std::string Picture(const std::string& name) {
    const std::string path = folder / name;
    zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, path);
    return path;
  }
  bool QuitPosted() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
    }
    return false;
  }
  bool ResultShown() { return IsWindowVisible(window->resultWindow()->GetHWND()) != FALSE; }
  // The picture's place in the result window's picture area (its width less the 580-wide panel).
  bool PictureCentred() {
    RECT area{};
    GetWindowRect(window->resultWindow()->GetHWND(), &area);
    const RECT picture = window->resultWindow()->GetPaintManager()->FindControl(L"showpic")->GetPos();
    const int areaWidth = area.right - area.left - 580, areaHeight = area.bottom - area.top;
    return picture.right > picture.left && picture.left == (areaWidth - (picture.right - picture.left)) / 2 &&
           picture.top == (areaHeight - (picture.bottom - picture.top)) / 2;
  }
  void CancelCapture() {
    HWND capture = GetScrCaptureWnd()->GetHWND();
    ASSERT_TRUE(IsWindow(capture));
    ::SendMessageW(capture, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  std::wstring ResultPicture() {
    DuiLib::CControlUI* picture = window->resultWindow()->GetPaintManager()->FindControl(L"showpic");
    return picture ? picture->GetBkImage().GetData() : L"<missing>";
  }

  TempFolder folder;
  std::unique_ptr<TestWindow> window;
};

TEST_F(ResultTools, ZoomButtonsStepTheShownPictureOnlyWhileItIsShown) {
  ::ShowWindow(window->GetHWND(), SW_SHOW);  // the result window shows only over a shown main window
  window->Click(L"btn_solaocr");
  AddPicture(Picture("page.png"));
  ASSERT_TRUE(IsWindowVisible(window->resultWindow()->GetHWND()));
  const int start = window->resultWindow()->GetZoomStep();
  ASSERT_LT(start, 15);
  ASSERT_GT(start, 1);
  auto percent = [&](int step) { return std::to_wstring((step + 2) * 10) + L"%"; };
  EXPECT_EQ(window->TextOf(L"edit_scale"), percent(start));

  window->Click(L"btn_maxpic");
  EXPECT_EQ(window->resultWindow()->GetZoomStep(), start + 1);
  EXPECT_EQ(window->TextOf(L"edit_scale"), percent(start + 1));
  EXPECT_EQ(static_cast<DuiLib::CSliderUI*>(window->Find(L"slider_Value"))->GetValue(), (start + 3) * 10);
  window->Click(L"btn_minpic");
  window->Click(L"btn_minpic");
  EXPECT_EQ(window->resultWindow()->GetZoomStep(), start - 1);
  EXPECT_EQ(window->TextOf(L"edit_scale"), percent(start - 1));

  ::ShowWindow(window->resultWindow()->GetHWND(), SW_HIDE);
  window->Click(L"btn_maxpic");
  EXPECT_EQ(window->resultWindow()->GetZoomStep(), start - 1);
  EXPECT_EQ(window->TextOf(L"edit_scale"), percent(start - 1));
}

TEST_F(ResultTools, CopiedToastShowsAndTheTimerHidesIt) {
  EXPECT_FALSE(window->CopiedToastShown());
  Send(WM_SHOW_COPIED_TOAST);
  EXPECT_TRUE(window->CopiedToastShown());
  Send(WM_TIMER, 1);  // another timer leaves it
  EXPECT_TRUE(window->CopiedToastShown());
  Send(WM_TIMER, TIMER_HIDE_TOAST);
  EXPECT_FALSE(window->CopiedToastShown());

  // The menu's copy asks for the toast once the text is on the clipboard; an empty
  // selection copies nothing. The request is looked for in the queue: the toast itself
  // may come and go within one pass of the message loop on a loaded machine.
  auto toastAsked = [&] {
    MSG message;
    return PeekMessageW(&message, window->GetHWND(), WM_SHOW_COPIED_TOAST, WM_SHOW_COPIED_TOAST, PM_REMOVE) != FALSE;
  };
  window->Click(L"btn_solaocr");
  auto* text = static_cast<DuiLib::CRichEditUI*>(window->Find(L"ocrtext"));
  Send(WM_COMMAND, ID_MENU_COPY);
  EXPECT_FALSE(toastAsked());
  text->SetText(L"识别文字");
  text->SetSelAll();
  Send(WM_COMMAND, ID_MENU_COPY);
  EXPECT_TRUE(toastAsked());
}

TEST_F(ResultTools, EscapeLeavesTheWindowAndTheCloseMessageKeepsItsRoad) {
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(QuitPosted());
  EXPECT_TRUE(IsWindow(window->GetHWND()));
  Send(WM_CLOSE);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(ResultTools, RelatedToolDownloadShowsItsProgressRowUntilItEndsAndSaysItFailed) {
  // No tool is installed and no download server answers: the row shows, then goes, and
  // the click that came to nothing says so.
  window->Click(L"btnrelate_pic");
  EXPECT_TRUE(window->Visible(L"horprogress_pic"));
  EXPECT_FALSE(window->Visible(L"horprogress"));
  EXPECT_EQ(window->TextOf(L"downProgressValue_pic"), L"0%");
  EXPECT_EQ(window->Find(L"btnrelate_pic")->GetPadding().top, 0);
  EXPECT_TRUE(window->PumpUntil([&] { return !window->Visible(L"horprogress_pic"); }));
  EXPECT_EQ(window->Find(L"btnrelate_pic")->GetPadding().top, 10);
  ASSERT_TRUE(window->PumpUntil([&] { return !window->boxes.empty(); }));
  EXPECT_EQ(window->boxes[0].text, L"“图片格式转换器”下载失败，请检查网络后重试!");
}

TEST_F(ResultTools, UnreadablePictureAfterAGoodOneLeavesThePlaceholder) {
  window->Click(L"btn_solaocr");
  AddPicture(Picture("good.png"));
  EXPECT_FALSE(ResultPicture().empty());
  const std::string bad = folder / "bad.png";
  testing_support::WriteFileBytes(bad, "not a picture at all");
  AddPicture(bad);
  EXPECT_EQ(ResultPicture(), L"");
  DuiLib::CControlUI* placeholder = window->resultWindow()->GetPaintManager()->FindControl(L"VerInit0");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->IsVisible());
}

// A picture that cannot be read says so as it is chosen: cut short (a PNG, a JPEG that
// keeps only its head) or no picture at all. One whose end is lost but whose picture
// decodes (a JPEG cut in its middle) is shown as it is.
TEST_F(ResultTools, UnreadablePictureSaysSoWhenChosen) {
  window->Click(L"btn_solaocr");
  const std::string png = testing_support::ReadFileBytes(Picture("whole.png"));
  std::wstring widePng = WideFromUtf8(folder / "whole.png");
  const std::wstring jpegCopy = PubData::CPubData().Bmp2Jpg(widePng);
  const std::string jpeg = testing_support::ReadFileBytes(WideToUtf8(jpegCopy));
  DeleteFileW(jpegCopy.c_str());
  const struct {
    const char* name;
    std::string bytes;
    bool told;
  } cases[] = {
      {"cut.png", png.substr(0, png.size() / 2), true},
      {"head.jpg", jpeg.substr(0, 400), true},
      {"text.png", "not a picture at all", true},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), false},
      {"whole.png", png, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFileBytes(folder / c.name, c.bytes);
    window->boxes.clear();
    AddPicture(folder / c.name);
    ASSERT_EQ(window->boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(window->boxes[0].text, L"图片无法读取，请重新选择图片!");
    }
  }
}

TEST_F(ResultTools, WordOutputOfAPathWithAQuoteSaysWhy) {
  window->Click(L"btn_solaocr");
  ASSERT_TRUE(static_cast<DuiLib::COptionUI*>(window->Find(L"opt_docx"))->IsSelected());
  AddPicture(Picture("say \"cheese\".png"));
  window->Click(L"btn_startocr");
  ASSERT_TRUE(window->PumpUntil([&] { return !window->boxes.empty() && window->IsModeIdle(0); }));
  EXPECT_EQ(window->boxes[0].text, FailureMessage(FailureCause::UnsafeOutputPath, L""));
  EXPECT_EQ(window->UsageCount("FSola"), 0);
}

// The result window lies over the page exactly while the page shows a picture
// in the shown main window: cleaning takes it away, a capture hides it and
// Escape brings it back with its picture, and a mode without a picture has none.
TEST_F(ResultTools, ResultWindowShowsExactlyWhileThePageHasAPicture) {
  ::ShowWindow(window->GetHWND(), SW_SHOW);
  window->Click(L"btn_solaocr");
  EXPECT_FALSE(ResultShown());
  AddPicture(Picture("page.png"));
  EXPECT_TRUE(ResultShown());
  window->Click(L"btn_cleanlist");
  EXPECT_FALSE(ResultShown());
  EXPECT_EQ(window->pages()->GetCurSel(), 0);

  AddPicture(Picture("again.png"));
  const std::wstring shown = ResultPicture();
  window->Click(L"opt_batchocr");
  EXPECT_FALSE(ResultShown());
  window->Click(L"opt_captureocr");  // no capture yet
  EXPECT_FALSE(ResultShown());
  window->Click(L"opt_solaocr");
  EXPECT_TRUE(ResultShown());

  window->Click(L"opt_captureocr");
  window->Click(L"btn_captureocr_showselect");
  EXPECT_FALSE(IsWindowVisible(window->GetHWND()));
  CancelCapture();
  EXPECT_TRUE(IsWindowVisible(window->GetHWND()));
  EXPECT_FALSE(ResultShown());  // the capture page has no picture yet
  const std::string capture = Picture("capture.png");
  const std::wstring capturePath = WideFromUtf8(capture);
  window->Click(L"btn_captureocr_showselect");
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(capturePath.c_str()));
  EXPECT_TRUE(ResultShown());
  const std::wstring captured = ResultPicture();
  window->Click(L"btn_captureocr_showselect");
  EXPECT_FALSE(ResultShown());
  CancelCapture();
  EXPECT_TRUE(ResultShown());
  EXPECT_EQ(ResultPicture(), captured);

  window->Click(L"backmainwnd");
  EXPECT_FALSE(ResultShown());
  window->Click(L"btn_solaocr");
  EXPECT_TRUE(ResultShown());
  EXPECT_EQ(ResultPicture(), shown);
}

// Maximised, the picture is centred in the larger area; a capture brings the
// window back as it was, maximised, with the picture still centred.
TEST_F(ResultTools, PictureStaysCentredThroughMaximiseAndCapture) {
  ::ShowWindow(window->GetHWND(), SW_SHOW);
  window->Click(L"btn_captureocr");
  const std::string capture = Picture("capture.png");
  const std::wstring capturePath = WideFromUtf8(capture);
  window->Click(L"btn_captureocr_showselect");
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(capturePath.c_str()));
  ASSERT_TRUE(ResultShown());
  EXPECT_TRUE(PictureCentred());
  Send(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(window->GetHWND()));
  EXPECT_TRUE(PictureCentred());

  window->Click(L"btn_captureocr_showselect");
  CancelCapture();
  EXPECT_TRUE(IsZoomed(window->GetHWND()));
  EXPECT_TRUE(PictureCentred());
  window->Click(L"btn_captureocr_showselect");
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(capturePath.c_str()));
  EXPECT_TRUE(IsZoomed(window->GetHWND()));
  EXPECT_TRUE(ResultShown());
  EXPECT_TRUE(PictureCentred());
}

// A right click on the batch result text offers 全选 and 复制, each with a picture of its own.
TEST_F(ResultTools, ResultTextMenuOffersItsItemsWithTheirPictures) {
  std::vector<DialogRequest::MenuItem> offered;
  SetDialogResponder([&](const DialogRequest& request) {
    if (request.kind == DialogRequest::Kind::PopupMenu) offered = request.menuItems;
    return DialogAnswer{};
  });
  window->Click(L"btn_batchocr");
  AddPicture(Picture("a.png"));
  AddPicture(Picture("b.png"));
  ASSERT_EQ(window->pages()->GetCurSel(), 7);
  // A recognised row, selected: its text shows.
  window->RowControl(L"list_BatchocrOrInvoice", 1, L"progress_text")->SetUserData(L"recognised text");
  static_cast<DuiLib::CListUI*>(window->Find(L"list_BatchocrOrInvoice"))->SelectItem(1);
  // Any mouse message lays the window out, so the text's place is known after it.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  const RECT text = window->Find(L"Batch_ocrtext")->GetPos();
  POINT inside{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
  const LPARAM at = MAKELPARAM(inside.x, inside.y);
  ClientToScreen(window->GetHWND(), &inside);
  SetCursorPos(inside.x, inside.y);
  Send(WM_RBUTTONUP, 0, at);
  SetDialogResponder(nullptr);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].text, L"全选");
  EXPECT_EQ(offered[1].text, L"复制");
  for (const auto& item : offered) EXPECT_NE(item.bitmap, nullptr) << WideToUtf8(item.text);
}

}  // namespace
