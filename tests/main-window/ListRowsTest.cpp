// The batch, card and PDF lists of the main window without a display: one
// row per distinct file whichever road it comes by (file dialog, drop, folder
// scan), the folder dialogs, removal, the card kind's picture and a selected
// row's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PdfFixtures.h"
#include "TestWindow.h"
#include "platform/dialogs.h"

namespace {

using testing_support::TempFolder;
using testing_support::WideFromUtf8;

// Each test gets its own window, temporary folder and dialog hook. A test queues paths in answers,
// clicks, and then compares the rows on show with fileLists() and the dialogs logged in requests.
class ListRows : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so these windows are made without an X server
  // even when the shell that starts the tests has one.
  static void SetUpTestSuite() { unsetenv("DISPLAY"); }

  void SetUp() override {
    SetProcessStartRecorderForTesting([](const ProcessStartRequest&) { return false; });
    // The responder captures this, so TearDown has to take it out before the fixture goes away.
    SetDialogResponder([this](const DialogRequest& request) {
      requests.push_back(request);
      DialogAnswer answer;
      // Answers are used up from the front, one per dialog. With the queue empty the default
      // answer goes back without paths, which is how a test plays a cancelled dialog.
      if (!answers.empty()) {
        answer.paths = answers.front();
        answers.erase(answers.begin());
      }
      return answer;
    });
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
  }
  void TearDown() override {
    // The window goes first, then its object, and the hooks last, so a dialog or process start
    // asked for during the shutdown still meets the test hooks.
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    window.reset();  // waits for the scan and page-count threads
    SetDialogResponder(nullptr);
    SetProcessStartRecorderForTesting(nullptr);
  }
  // SendMessageW returns only after the window has handled the drop, so a test can count rows
  // right after this call.
  void Drop(const std::vector<std::wstring>& paths) {
    std::vector<std::string> utf8;
    for (const std::wstring& path : paths) utf8.push_back(WideToUtf8(path));
    ::SendMessageW(window->GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDropFiles(utf8, POINT{10, 10})), 0);
  }
  // The content is the same few bytes whatever the extension, so these tests rest on file names
  // and never on a readable picture or PDF.
  std::wstring File(const std::string& name) {
    testing_support::WriteFileBytes(folder / name, "picture");
    return WideFromUtf8(folder / name);
  }
  int Rows(const wchar_t* list) { return static_cast<DuiLib::CListUI*>(window->Find(list))->GetCount(); }

  TempFolder folder;
  // One inner list per dialog, in the order the dialogs open.
  std::vector<std::vector<std::wstring>> answers;
  std::vector<DialogRequest> requests;
  std::unique_ptr<TestWindow> window;
};

// Five offers of two files: the first dialog gives a and b, the second b again, the drop both once
// more. Two rows must remain, in the order of first arrival.
TEST_F(ListRows, EachListRefusesAPathItHoldsByDialogAndByDrop) {
  struct Case {
    const wchar_t* tile;
    const char* extension;
    const wchar_t* list;
    int mode;
  };
  const Case cases[] = {
      {L"btn_batchocr", ".png", L"list_BatchocrOrInvoice", kBatchOcr},
      {L"btn_invoiceocr", ".jpg", L"list_InvoiceOcr", kInvoiceOcr},
      {L"btn_pdfocr", ".pdf", L"list_pdfOcr", kPdfOcr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.tile));
    window->Click(L"backmainwnd");
    window->Click(c.tile);
    // The card mode needs a kind chosen before its add page, and that page has its own add button.
    if (c.mode == kInvoiceOcr) window->Click(L"btn_bankcard");
    const std::wstring a = File(std::string("a") + c.extension), b = File(std::string("b") + c.extension);
    answers = {{a, b}, {b}};
    window->Click(c.mode == kInvoiceOcr ? L"btn_invoiceocr_showselect" : L"btn_addfile");
    window->Click(L"btn_addfile");
    Drop({a, b});
    EXPECT_EQ(Rows(c.list), 2);
    ASSERT_NE(window->fileLists().ListOfMode(c.mode), nullptr);
    EXPECT_EQ(*window->fileLists().ListOfMode(c.mode), (std::vector<std::wstring>{a, b}));
    // The id column counts from 1, so the row at index 1 reads 2.
    EXPECT_EQ(window->RowText(c.list, 1, L"id"), L"2");
    EXPECT_EQ(window->RowText(c.list, 1, L"filename"), GetPathOrName(b, false));
    // A duplicate is refused silently, without a message box.
    EXPECT_TRUE(window->boxes.empty());
  }
}

// Of the files in the folder, a.png is already listed and b.JPEG and c.bmp are new, which makes 3
// rows. The upper-case extension counts; the gif, the pdf and the picture in the inner folder stay
// out.
TEST_F(ListRows, FolderScanAddsThePicturesOfTheChosenFolderOnly) {
  window->Click(L"btn_batchocr");
  const std::wstring listed = File("a.png");
  Drop({listed});
  File("b.JPEG");
  File("c.bmp");
  File("notes.gif");
  File("scan.pdf");
  std::filesystem::create_directory(folder / "inner");
  File("inner/d.png");
  answers = {{WideFromUtf8(folder.Path())}};
  window->Click(L"btn_addpath");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, DialogRequest::Kind::Folder);
  EXPECT_EQ(requests[0].title, L"请选择要识别文件夹");
  // The scan works on a thread of its own, so the rows are counted only after messages were pumped
  // until it ended.
  EXPECT_TRUE(window->PumpUntil([&] { return !window->FolderScanRunning(); }));
  EXPECT_EQ(Rows(L"list_BatchocrOrInvoice"), 3);
  EXPECT_TRUE(window->modalWindows.empty());  // three pictures: no list-full notice

  // A cancelled dialog scans nothing.
  window->Click(L"btn_addpath");
  // The second request proves that the dialog did open, so the unchanged count comes from its
  // empty answer.
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(Rows(L"list_BatchocrOrInvoice"), 3);
}

TEST_F(ListRows, RemovingAPdfRowForgetsItsPassword) {
  window->Click(L"btn_pdfocr");
  const std::wstring first = File("first.pdf"), second = File("second.pdf");
  Drop({first, second});
  for (const std::wstring* path : {&first, &second})
    ::SendMessageW(window->GetHWND(), WM_PDF_PASSWORD, reinterpret_cast<WPARAM>(path->c_str()),
                   reinterpret_cast<LPARAM>(L"secret"));
  // Only row 0 is removed: the password of the other path must survive, and its row moves up to
  // index 0.
  window->ClickRow(L"list_pdfOcr", 0, L"btn_movefile");
  EXPECT_EQ(window->fileLists().PdfPassword(first), L"");
  EXPECT_EQ(window->fileLists().PdfPassword(second), L"secret");
  EXPECT_EQ(window->RowText(L"list_pdfOcr", 0, L"filename"), L"second.pdf");
}

TEST_F(ListRows, CustomPlaceNeedsAChosenFolderBeforeARunStarts) {
  window->Click(L"btn_batchocr");
  Drop({File("a.png")});
  window->SelectOptionControl(L"btn_newpath");
  window->Click(L"btn_startocr");
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_EQ(window->boxes[0].text, L"请先选择要保存的文件夹");
  // The refused start leaves the mode idle, with one message box and no folder dialog opened.
  EXPECT_TRUE(window->IsModeIdle(kBatchOcr));

  const std::wstring out = WideFromUtf8(folder.Path());
  answers = {{out}};
  window->Click(L"btn_outpath");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, L"请选择要保存的文件夹");
  // Without an output folder yet the dialog opens on the home folder; then on the chosen one.
  EXPECT_EQ(requests[0].folder, WideFromUtf8(std::getenv("HOME")));
  EXPECT_EQ(window->TextOf(L"edit_outpath"), out);
  window->Click(L"btn_outpath");
  ASSERT_EQ(requests.size(), 2u);
  // No answer is left for this second dialog, and the folder chosen before must outlast it, as the
  // last check shows.
  EXPECT_EQ(requests[1].folder, out);
  // Each mode keeps its own folder.
  window->Click(L"opt_pdfocr");
  EXPECT_EQ(window->TextOf(L"edit_outpath"), L"");
  window->Click(L"opt_batchocr");
  EXPECT_EQ(window->TextOf(L"edit_outpath"), out);
}

TEST_F(ListRows, SelectingARowShowsItsText) {
  window->Click(L"btn_batchocr");
  Drop({File("a.png"), File("b.png")});
  // A row keeps its recognised text as user data of its progress label; it is set by hand here, so
  // no recognition has to run.
  window->RowControl(L"list_BatchocrOrInvoice", 1, L"progress_text")->SetUserData(L"second text");
  auto* list = static_cast<DuiLib::CListUI*>(window->Find(L"list_BatchocrOrInvoice"));
  list->SelectItem(1);
  EXPECT_EQ(window->TextOf(L"Batch_ocrtext"), L"second text");
  EXPECT_TRUE(window->Visible(L"Batch_VerInit1"));
  // A row without text shows the waiting look.
  list->SelectItem(0);
  EXPECT_EQ(window->TextOf(L"Batch_ocrtext"), L"");
  EXPECT_TRUE(window->Visible(L"Batch_VerInit0"));
}

TEST_F(ListRows, CardKindPutsItsPictureOnTheAddButtonAndTheSameKindReturnsToTheList) {
  window->Click(L"btn_invoiceocr");
  window->Click(L"btn_vatinvoice");
  auto* add = static_cast<DuiLib::CButtonUI*>(window->Find(L"btn_invoiceocr_showselect"));
  EXPECT_EQ(std::wstring(add->GetNormalImage().GetData()), L"file='btn_vatinvoice-1.png'");
  EXPECT_EQ(std::wstring(add->GetHotImage().GetData()), L"file='btn_vatinvoice-2.png'");
  // The hot and pushed states share the second picture of the kind.
  EXPECT_EQ(std::wstring(add->GetPushedImage().GetData()), L"file='btn_vatinvoice-2.png'");

  Drop({File("invoice.png")});
  EXPECT_EQ(Rows(L"list_InvoiceOcr"), 1);
  window->Click(L"backmainwnd");
  // The same kind again goes straight to the list page, 8, with its row kept; another kind opens
  // the add page, 6, with the list emptied.
  window->Click(L"btn_vatinvoice");
  EXPECT_EQ(window->pages()->GetCurSel(), 8);
  EXPECT_EQ(Rows(L"list_InvoiceOcr"), 1);
  window->Click(L"backmainwnd");
  window->Click(L"btn_taxi");
  EXPECT_EQ(window->pages()->GetCurSel(), 6);
  EXPECT_EQ(Rows(L"list_InvoiceOcr"), 0);
  // The stored paths must go along with the rows, or a file from the former kind would still count
  // as held.
  EXPECT_EQ(window->fileLists().ListSize(kInvoiceOcr), 0u);
  EXPECT_EQ(std::wstring(add->GetNormalImage().GetData()), L"file='btn_taxi-1.png'");
}

}  // namespace
