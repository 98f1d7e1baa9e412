// The main window without a display: its skin, its mode wiring, its message
// table and its updater start, driven by notifications and sent messages.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PictureBomb.h"
#include "ScrCaptureWnd.h"
#include "TestWindow.h"

namespace {

// Every test gets a fresh window and a fresh record of process starts. The recorder answers true
// to each request, so the window is told that its start succeeded, and the tests read the requests
// from starts.
class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { unsetenv("DISPLAY"); }

  // The recorder goes in before Create because the window asks for its updater while it is being
  // created: the first test finds one start before it has sent anything.
  void SetUp() override {
    SetProcessStartRecorderForTesting([this](const ProcessStartRequest& request) {
      starts.push_back(request);
      return true;
    });
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
    ASSERT_TRUE(window->GetSkinError().IsEmpty()) << WideToUtf8(window->GetSkinError().GetData());
  }
  // The window goes first, while the recorder it may still call is in place. The recorder is then
  // taken out because its lambda holds this fixture's address.
  void TearDown() override {
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    SetProcessStartRecorderForTesting(nullptr);
    MSG message;
    // Empties the thread's queue, so a WM_QUIT left by this test cannot be found by QuitPosted in
    // the next one.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Takes messages off the queue without dispatching them, up to and including the first WM_QUIT.
  // A second call therefore reports only a quit posted since, which the Alt+F4 test relies on.
  bool QuitPosted() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
    }
    return false;
  }
  // The message is handled before SendMessageW returns, so pointers to a test's local strings may
  // travel in wParam and lParam. The wait afterwards lets picture work begun by the message settle
  // before anything is checked.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = ::SendMessageW(window->GetHWND(), message, wParam, lParam);
    window->WaitForPicture();
    return result;
  }
  void Drop(const std::vector<std::string>& paths) {
    Send(WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDropFiles(paths, POINT{10, 10})));
  }

  std::vector<ProcessStartRequest> starts;
  std::unique_ptr<TestWindow> window;
};

TEST_F(MainWindow, StartsOnTheHomePageAndStartsTheUpdaterWithItsArguments) {
  EXPECT_EQ(window->ocrMode(), -1);
  EXPECT_TRUE(window->Visible(L"mainwnd"));
  EXPECT_FALSE(window->Visible(L"ctnClient"));
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(PathFileName(starts[0].program), L"zrupdate");
  EXPECT_EQ(starts[0].arguments, (std::vector<std::wstring>{L"-o=zrocr", L"-e=ZROCR", L"-c=zrocr"}));

  // The start from SetUp is already at index 0, so this request lands at index 1.
  Send(WM_CHECK_UPDATE);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].arguments.back(), L"-m=1");
}

TEST_F(MainWindow, EachHomeTileOpensItsModeOnItsStartPage) {
  struct Case {
    const wchar_t* tile;
    const wchar_t* option;
    int page;
    bool addFolder, mergeRow, toolbar;
  };
  // The row's place is the mode number the loop expects, so the order matters: btn_invoiceocr is
  // row 3 and must give ocrMode 3.
  const Case cases[] = {
      {L"btn_solaocr", L"opt_solaocr", 0, false, false, true},
      {L"btn_batchocr", L"opt_batchocr", 1, true, true, true},
      {L"btn_captureocr", L"opt_captureocr", 2, false, false, true},
      {L"btn_invoiceocr", L"opt_invoiceocr", 3, true, false, false},
      {L"btn_pdfocr", L"opt_pdfocr", 4, true, false, true},
  };
  for (int mode = 0; mode < 5; ++mode) {
    const Case& c = cases[mode];
    SCOPED_TRACE(WideToUtf8(c.tile));
    // Tiles are clicked from the home page, so each pass first leaves the mode the pass before
    // opened.
    window->Click(L"backmainwnd");
    window->Click(c.tile);
    EXPECT_EQ(window->ocrMode(), mode);
    EXPECT_EQ(window->pages()->GetCurSel(), c.page);
    EXPECT_FALSE(window->Visible(L"mainwnd"));
    EXPECT_TRUE(window->Visible(L"ctnClient"));
    EXPECT_TRUE(static_cast<DuiLib::COptionUI*>(window->Find(c.option))->IsSelected());
    EXPECT_EQ(window->Visible(L"toolbar"), c.toolbar);
    // The two inner controls are compared only where the toolbar shows; for the invoice row its
    // absence is the whole check.
    if (c.toolbar) {
      EXPECT_EQ(window->Visible(L"btn_addpath"), c.addFolder);
      EXPECT_EQ(window->Visible(L"HorOut1"), c.mergeRow);
    }
  }
}

TEST_F(MainWindow, StartWithoutAPictureWarnsAndStartsNothing) {
  window->Click(L"btn_solaocr");
  window->Click(L"btn_startocr");
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_EQ(window->boxes[0].title, L"警告!");
  EXPECT_EQ(window->boxes[0].text, L"请添加文件后再操作!");
  EXPECT_EQ(window->boxes[0].okCaption, L"取消");
  EXPECT_EQ(window->boxes[0].cancelCaption, L"确定");
  EXPECT_TRUE(window->IsModeIdle(0));

  // Message boxes and modal windows are recorded apart: the warning above went to boxes, so the
  // history window is the first entry here.
  window->Click(L"btn_history");
  EXPECT_EQ(window->modalWindows.size(), 1u);
}

// F4 quits only while Alt counts as held, and the window learns that from the VK_MENU messages.
// The first QuitPosted removes the quit it finds, so the last check sees only what F4 did after
// Alt was released.
TEST_F(MainWindow, CloseAndAltF4EndTheMessageLoop) {
  Send(WM_SYSKEYDOWN, VK_MENU);
  Send(WM_SYSKEYDOWN, VK_F4);
  EXPECT_TRUE(QuitPosted());
  Send(WM_SYSKEYUP, VK_MENU);
  Send(WM_SYSKEYDOWN, VK_F4);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(MainWindow, CloseMessageEndsTheMessageLoop) {
  Send(WM_CLOSE);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(MainWindow, CaptionDoubleClickDoesNotMaximise) {
  // 2 is HTCAPTION, the hit-test code of the title bar.
  EXPECT_EQ(Send(WM_NCLBUTTONDBLCLK, 2), 0);
  EXPECT_FALSE(IsZoomed(window->GetHWND()));
}

// None of these paths exists, so the ending alone decides what happens. The upper-case .PDF brings
// the same question as the lower-case one.
TEST_F(MainWindow, DropsInSingleImageModeByKind) {
  window->Click(L"btn_solaocr");
  Drop({"/nowhere/a.gif"});
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_EQ(window->boxes[0].text, L"格式不支持，请重新选择图片！");

  window->answer = 2;  // the PDF question declined: nothing changes
  Drop({"/nowhere/b.PDF"});
  ASSERT_EQ(window->boxes.size(), 2u);
  EXPECT_EQ(window->boxes[1].okCaption, L"前往跳转");
  EXPECT_EQ(window->ocrMode(), 0);

  // Accepting the question switches to PDF mode and its list page, so the next drop is judged by
  // that mode's rules.
  window->answer = 1;
  Drop({"/nowhere/b.pdf"});
  EXPECT_EQ(window->ocrMode(), 4);
  EXPECT_EQ(window->pages()->GetCurSel(), 9);

  Drop({"/nowhere/noextension"});
  // The three boxes are the .gif refusal and the two PDF questions; the file without an extension
  // added none.
  EXPECT_EQ(window->boxes.size(), 3u);
}

// A picture bomb chosen or dropped is refused from its header with its size, in the
// single-image mode and in the picture lists, and nothing of it is shown or listed.
TEST_F(MainWindow, PicturesTooLargeToDecodeAreRefusedWithTheirSize) {
  char folder[] = "/tmp/zrocr-bomb-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string bomb = std::string(folder) + "/bomb.png";
  // The header claims 65535 x 65535, about 4.29 billion pixels, which is why the size must be
  // refused before any decoding.
  ASSERT_TRUE(test_support::WritePngBomb(bomb, 65535, 65535));
  const std::wstring told = L"图片尺寸过大（65535 x 65535），请重新选择图片！";

  window->Click(L"btn_solaocr");
  const int startPage = window->pages()->GetCurSel();
  const std::wstring widePath = Utf8ToWide(bomb);
  // The same file comes in once as a chosen path and once as a drop, and both routes must give the
  // same words.
  Send(WM_ADD_FILE, reinterpret_cast<WPARAM>(widePath.c_str()));
  Drop({bomb});
  ASSERT_EQ(window->boxes.size(), 2u);
  EXPECT_EQ(window->boxes[0].text, told);
  EXPECT_EQ(window->boxes[1].text, told);
  EXPECT_EQ(window->pages()->GetCurSel(), startPage);

  window->Click(L"backmainwnd");
  window->Click(L"btn_batchocr");
  const int batchPage = window->pages()->GetCurSel();
  Drop({bomb});
  ASSERT_EQ(window->boxes.size(), 3u);
  EXPECT_EQ(window->boxes[2].text, told);
  EXPECT_EQ(window->pages()->GetCurSel(), batchPage);  // no list page: nothing was listed
  std::filesystem::remove_all(folder);
}

// The .gif would bring a refusal box in single-image mode, so the empty box list shows that these
// drops are not even judged.
TEST_F(MainWindow, DropsAreIgnoredOnTheHomePageAndInCaptureMode) {
  Drop({"/nowhere/a.gif"});
  window->Click(L"btn_captureocr");
  Drop({"/nowhere/a.gif"});
  EXPECT_TRUE(window->boxes.empty());
  EXPECT_EQ(window->pages()->GetCurSel(), 2);
}

TEST_F(MainWindow, CaptureButtonHidesTheWindowAndTheCapturedPictureClosesTheCaptureWindow) {
  window->Click(L"btn_captureocr");
  window->Click(L"btn_captureocr_showselect");
  // The handle is kept because the last check needs it after the capture window has gone.
  HWND capture = GetScrCaptureWnd()->GetHWND();
  ASSERT_TRUE(IsWindow(capture));
  EXPECT_FALSE(IsWindowVisible(window->GetHWND()));

  const std::wstring picture = L"/nowhere/20261217-capture.jpg";
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(picture.c_str()));
  EXPECT_TRUE(IsWindowVisible(window->GetHWND()));
  EXPECT_EQ(window->pages()->GetCurSel(), 5);
  // The capture window may close only after WM_CAPTURE_DONE has returned, so messages are pumped
  // until its handle is dead.
  EXPECT_TRUE(window->PumpUntil([&] { return !IsWindow(capture); }));
}

TEST_F(MainWindow, BatchDropStopsAtFiftyAndSaysSo) {
  window->Click(L"btn_batchocr");
  std::vector<std::string> sixty;
  for (int i = 0; i < 60; ++i) sixty.push_back("/nowhere/p" + std::to_string(i) + ".png");
  Drop(sixty);
  EXPECT_EQ(window->pages()->GetCurSel(), 7);
  // Ten pictures too many bring one notice for the whole drop, not one for each.
  EXPECT_EQ(window->modalWindows, std::vector<std::wstring>{L"messageover_wnd"});
  Drop({"/nowhere/one.jpg"});
  EXPECT_EQ(window->modalWindows.size(), 2u);  // the list is full already
}

// Three pages matter here: 3 holds the kinds, 6 is a chosen kind with nothing listed, and 8 is the
// list with pictures. The steps follow one picture through each way of leaving and coming back.
TEST_F(MainWindow, CardKindChoiceKeepsOrClearsTheList) {
  window->Click(L"btn_invoiceocr");
  window->Click(L"btn_taxi");
  EXPECT_EQ(window->cardKind(), 13);
  EXPECT_EQ(window->pages()->GetCurSel(), 6);
  // The chosen kind is named beside the output options and marked among the kinds.
  EXPECT_TRUE(window->Visible(L"HorCardKind"));
  EXPECT_EQ(window->TextOf(L"text_cardkind"), L"出租车票");
  EXPECT_NE(window->Find(L"btn_taxi")->GetBorderColor(), window->Find(L"btn_bankcard")->GetBorderColor());
  EXPECT_TRUE(static_cast<DuiLib::COptionUI*>(window->Find(L"opt_txt"))->IsSelected());
  EXPECT_FALSE(window->Visible(L"opt_docx"));

  const std::wstring picture = L"/nowhere/receipt.png";
  Send(WM_ADD_FILE, reinterpret_cast<WPARAM>(picture.c_str()));
  EXPECT_EQ(window->pages()->GetCurSel(), 8);
  // From the list this button goes back one step, to the kinds, and not to the home page.
  window->Click(L"backmainwnd");
  EXPECT_EQ(window->pages()->GetCurSel(), 3);

  window->Click(L"btn_taxi");  // the same kind with pictures listed: back to the list
  EXPECT_EQ(window->pages()->GetCurSel(), 8);
  window->Click(L"opt_invoiceocr");  // the card tab again: back to the kinds, the list kept
  EXPECT_EQ(window->pages()->GetCurSel(), 3);
  EXPECT_FALSE(window->Visible(L"HorCardKind"));
  window->Click(L"btn_taxi");
  EXPECT_EQ(window->pages()->GetCurSel(), 8);
  EXPECT_TRUE(window->Visible(L"HorCardKind"));
  window->Click(L"opt_batchocr");
  EXPECT_FALSE(window->Visible(L"HorCardKind"));
  // Coming from another mode, the card tab reopens the list at page 8; clicked while already in
  // card mode, as above, it leads to the kinds at page 3.
  window->Click(L"opt_invoiceocr");
  EXPECT_EQ(window->pages()->GetCurSel(), 8);
  window->Click(L"backmainwnd");
  window->Click(L"btn_invoice");  // another kind starts an empty list
  EXPECT_EQ(window->cardKind(), 15);
  EXPECT_EQ(window->pages()->GetCurSel(), 6);
  // The warning proves that the taxi picture has really left the list and is not just hidden by
  // the page.
  window->Click(L"btn_startocr");
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_EQ(window->boxes[0].text, L"请添加文件后再操作!");
}

TEST_F(MainWindow, WorkersReachTheUiThreadThroughSentWork) {
  std::atomic<DWORD> ranOn{0};
  std::thread worker([&] { window->RunOnUiThread([&] { ranOn = GetCurrentThreadId(); }); });
  // The work runs only while this thread handles messages, so the pump comes before the join;
  // joining first could wait for ever. Zero serves as "not run yet", since no thread has that id.
  EXPECT_TRUE(window->PumpUntil([&] { return ranOn != 0u; }));
  worker.join();
  EXPECT_EQ(ranOn, GetCurrentThreadId());
}

}  // namespace
