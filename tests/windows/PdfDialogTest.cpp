// The PDF page-range and password dialogs: what reaches the owner, and when they close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "PasswordWnd.h"
#include "SelPage.h"
#include "WindowTestSupport.h"

using namespace DuiLib;
using windows_test::ClickControl;
using windows_test::RecordingOwner;

namespace {

// Differs from the IDCANCEL that the cases expect from a dialog that closes itself, so the code
// RunModal returns tells whose close came first.
constexpr UINT kStillOpen = 7;  // a close the test makes itself: the dialog was still up

// GoogleTest builds a new fixture for each test, so the owner starts with an empty record; a test
// that loops over cases has to clear it itself. The owner window is created with the fixture,
// before SetUp runs.
class PdfDialogs : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    windows_test::UseZrocrSkin();
  }
  // Runs act before the modal loop starts, so whatever act posts waits in the queue until
  // ShowModal reads it. Act has to bring about a close, or ShowModal does not return. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  UINT RunModal(WindowImplBase& dialog, const std::function<void()>& act) {
    EXPECT_NE(dialog.Create(owner.GetHWND(), L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    EXPECT_TRUE(dialog.GetSkinError().IsEmpty()) << testing::PrintToString(dialog.GetSkinError().str());
    act();
    return dialog.ShowModal();
  }
  // A missing control ends only this helper, with a failure recorded; the calling test goes on.
  void SetText(WindowImplBase& dialog, const wchar_t* name, const wchar_t* text) {
    CControlUI* control = dialog.GetPaintManager()->FindControl(name);
    ASSERT_NE(control, nullptr);
    control->SetText(text);
  }
  RecordingOwner owner;
};

// Loads the password dialog's layout into the page-range class, so the lookups of its own edits
// and options find nothing while btn_ok still exists to be clicked.
class SelPageOnAnotherSkin : public CSelPage {
 public:
  using CSelPage::CSelPage;

 protected:
  CDuiString GetSkinFile() override { return L"password.xml"; }
};

}  // namespace

// Each case fills the edits, sets the option and clicks one button. The range is the two texts
// joined by a hyphen with no check of their order, so 12 and 2 give "12-2". The all-pages button
// ignores the edits and sends its fixed word.
TEST_F(PdfDialogs, PageRangeSendsWhatTheButtonAndEditsSay) {
  struct Case {
    const char* what;
    const wchar_t *start, *end;
    bool allFiles;
    const wchar_t* button;
    bool sent;
    const wchar_t* range;
  };
  const Case cases[] = {
      {"a range for all files", L"3", L"7", true, L"btn_ok", true, L"3-7"},
      {"a range for this file", L"12", L"2", false, L"btn_ok", true, L"12-2"},
      {"no end page", L"3", L"", true, L"btn_ok", false, nullptr},
      {"no start page", L"", L"7", false, L"btn_ok", false, nullptr},
      {"all pages whatever the edits hold", L"3", L"7", false, L"btn_allpages", true, L"全部"},
      {"all pages with empty edits", L"", L"", true, L"btn_allpages", true, L"全部"},
      {"closed", L"3", L"7", true, L"closebtn", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    owner.sent.clear();
    CSelPage dialog(5, owner.GetHWND());
    UINT result = RunModal(dialog, [&] {
      SetText(dialog, L"edt_start", c.start);
      SetText(dialog, L"edt_end", c.end);
      auto* option = static_cast<COptionUI*>(dialog.GetPaintManager()->FindControl(L"opt_allfileisit"));
      option->Selected(c.allFiles);
      ClickControl(dialog, c.button);
    });
    // The same code comes back whether or not a range was sent, even with a page missing, so only
    // the owner's record tells the cases apart.
    EXPECT_EQ(result, static_cast<UINT>(IDCANCEL));
    // ASSERT, since the lines below index the first record.
    ASSERT_EQ(owner.sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    EXPECT_EQ(owner.sent[0].message, static_cast<UINT>(WM_PDF_PAGERANGE));
    EXPECT_EQ(owner.sent[0].first, c.range);
    EXPECT_EQ(owner.sent[0].lParam, c.allFiles ? 1 : 0);
  }
}

TEST_F(PdfDialogs, PageRangeEditsTakeDigitsOnlyAndEscSendsNothing) {
  CSelPage dialog(0, owner.GetHWND());
  UINT result = RunModal(dialog, [&] {
    CPaintManagerUI* manager = dialog.GetPaintManager();
    // Characters go to the focused control, so the edit needs the focus before the keys are
    // dispatched.
    manager->SetFocus(manager->FindControl(L"edt_start"));
    // Of the four characters the letter and the hyphen are dropped, which leaves "12".
    for (wchar_t ch : std::wstring(L"1a-2")) manager->DispatchKey(UIEVENT_CHAR, ch);
    EXPECT_EQ(manager->FindControl(L"edt_start")->GetText(), L"12");
    PostMessageW(dialog.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  // Esc ends this dialog with IDOK, unlike its buttons, which end it with IDCANCEL.
  EXPECT_EQ(result, static_cast<UINT>(IDOK));
  EXPECT_TRUE(owner.sent.empty());
}

TEST_F(PdfDialogs, PageRangeWithoutItsControlsQuits) {
  SelPageOnAnotherSkin dialog(0, owner.GetHWND());
  ASSERT_NE(dialog.Create(owner.GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  // The quit is posted during Create, so it is looked for without running a modal loop.
  EXPECT_TRUE(windows_test::QuitWasPosted());
  ClickControl(dialog, L"btn_ok");  // still safe to use
  EXPECT_TRUE(owner.sent.empty());
  DestroyWindow(dialog.GetHWND());
  // Takes out any quit message left by the teardown; one still queued on this thread could end the
  // modal loop of a later test.
  windows_test::QuitWasPosted();
}

TEST_F(PdfDialogs, PasswordIsSentWithThePathAndAnEmptyOneKeepsTheDialogOpen) {
  const std::wstring path = L"/home/用户/文档/报告.pdf";
  struct Case {
    const char* what;
    const wchar_t* password;
    std::function<void(CPasswordWnd&)> act;
    bool sent;
    UINT result;
  };
  const Case cases[] = {
      {"submit", L"s3cret 密码", [](CPasswordWnd& d) { ClickControl(d, L"btn_ok"); }, true, IDCANCEL},
      {"return submits", L"pw", [](CPasswordWnd& d) { PostMessageW(d.GetHWND(), WM_KEYDOWN, VK_RETURN, 0); }, true,
       IDCANCEL},
      {"empty stays open",
       L"",
       [](CPasswordWnd& d) {
         // Had the click closed the dialog, its own code would come back ahead of kStillOpen.
         ClickControl(d, L"btn_ok");
         d.Close(kStillOpen);
       },
       false, kStillOpen},
      // Only the close button gives up; Esc is swallowed and the dialog stays.
      {"esc is swallowed",
       L"pw",
       [](CPasswordWnd& d) {
         // Sent, so that a close it caused would come before the test's own.
         SendMessageW(d.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
         d.Close(kStillOpen);
       },
       false, kStillOpen},
      {"close button sends nothing", L"pw", [](CPasswordWnd& d) { ClickControl(d, L"closebtn"); }, false, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    owner.sent.clear();
    CPasswordWnd dialog(L"报告.pdf", path, owner.GetHWND());
    CControlUI* edit = nullptr;
    UINT result = RunModal(dialog, [&] {
      CPaintManagerUI* manager = dialog.GetPaintManager();
      edit = manager->FindControl(L"edt_password");
      EXPECT_EQ(manager->FindControl(L"filename")->GetText(), L"文件：报告.pdf");
      SetText(dialog, L"edt_password", c.password);
      // Takes the focus off the edit first, so that finding it there after the click proves the
      // dialog put it back.
      manager->SetFocus(nullptr);
      c.act(dialog);
      // Holds for the empty-password case alone: the Esc case also ends with kStillOpen but has
      // "pw" in its edit.
      if (!c.sent && c.result == kStillOpen && std::wstring(c.password).empty()) {
        EXPECT_EQ(manager->GetFocus(), edit);  // the focus went back to the edit
      }
    });
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(owner.sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    EXPECT_EQ(owner.sent[0].message, static_cast<UINT>(WM_PDF_PASSWORD));
    EXPECT_EQ(owner.sent[0].first, path);
    EXPECT_EQ(owner.sent[0].second, c.password);
  }
}

// The dialog lives on the worker, while the owner's window belongs to the test's thread. Joining
// the worker straight away would deadlock: its SendMessage returns only once this thread has
// handled the message.
TEST_F(PdfDialogs, PasswordDialogOnAWorkerThreadAnswersTheOwnerOnTheUiThread) {
  // The owner's thread keeps pumping while the worker's SendMessage waits for it.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    CPasswordWnd dialog(L"a.pdf", L"/d/a.pdf", owner.GetHWND());
    dialog.Create(owner.GetHWND(), L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300);
    dialog.GetPaintManager()->FindControl(L"edt_password")->SetText(L"pw");
    // Posted to the worker's own queue, where it waits until ShowModal pumps it.
    PostMessageW(dialog.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
    dialog.ShowModal();
    done = true;
  });
  MSG msg;
  // PeekMessageW also delivers messages sent from other threads, so the owner's handler runs
  // inside this loop even when nothing was posted.
  while (!done) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  ASSERT_EQ(owner.sent.size(), 1u);
  EXPECT_EQ(owner.sent[0].second, L"pw");
}
