// The message box, the list-full notice, the busy tip and the toast, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "MainAboutPic.h"
#include "MessageBoxWnd.h"
#include "MwssageWndOver.h"
#include "Scale.h"
#include "WindowTestSupport.h"

using namespace DuiLib;
using windows_test::ClickControl;

namespace {

// Builds the small notice windows headless and checks their size, the controls they show and the
// result that each way of closing them gives. RunModal depends on its order: create the window,
// let the test queue a click or key, then enter the modal loop, which handles that input and
// returns the closing value. Shown and TextOf find controls by their skin names and cope with a
// missing one.
class Notices : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    windows_test::UseZrocrSkin();
  }
};

// Shows a window modally after `act` has queued what the user does; returns the result.
UINT RunModal(WindowImplBase& window, const std::function<void()>& act) {
  // EXPECT, since ASSERT cannot be used in a function that returns a value; a failed Create is
  // reported but does not stop the steps below.
  EXPECT_NE(window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  EXPECT_TRUE(window.GetSkinError().IsEmpty()) << testing::PrintToString(window.GetSkinError().str());
  act();
  // Blocks until the window closes, so `act` must have queued something that closes it, or the
  // test hangs.
  return window.ShowModal();
}

bool Shown(WindowImplBase& window, const wchar_t* name) {
  CControlUI* control = window.GetPaintManager()->FindControl(name);
  // A missing control counts as hidden, so an expected false does not prove that the name exists
  // in the skin.
  return control && control->IsVisible();
}

std::wstring TextOf(WindowImplBase& window, const wchar_t* name) {
  CControlUI* control = window.GetPaintManager()->FindControl(name);
  return control ? control->GetText().str() : L"<missing>";
}

}  // namespace

TEST_F(Notices, EverySkinBuildsAtItsSize) {
  struct Case {
    std::function<WindowImplBase*()> make;
    int width, height;
  };
  // No size here is the 350 x 300 passed to Create, so a window that merely kept those numbers
  // would fail. The factories put off construction until each case's turn.
  const Case cases[] = {
      {[] { return new CMessageBoxWnd(L"t", L"m", L"", L"ok", L"cancel"); }, 360, 220},
      {[] { return new CMwssageWndOver; }, 360, 225},
      {[] { return new CMainAboutPic; }, 290, 120},
      {[] { return new CScale; }, 158, 42},
  };
  for (const auto& c : cases) {
    std::unique_ptr<WindowImplBase> window(c.make());
    ASSERT_NE(window->Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    SCOPED_TRACE(testing::PrintToString(std::wstring(window->GetWindowClassName())));
    EXPECT_TRUE(window->GetSkinError().IsEmpty()) << testing::PrintToString(window->GetSkinError().str());
    RECT rc;
    GetWindowRect(window->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, c.width);
    EXPECT_EQ(rc.bottom - rc.top, c.height);
    // Closes the window while its object still exists; the unique_ptr deletes the object at the
    // end of the pass.
    DestroyWindow(window->GetHWND());
  }
}

TEST_F(Notices, MessageBoxShowsOnlyWhatItWasGiven) {
  struct Case {
    const wchar_t *text, *edit, *ok, *cancel;
    bool textShown, editShown, okShown, cancelShown;
  };
  // An empty string hides its control: the first case has no edit text and no cancel button, the
  // second no message.
  const Case cases[] = {
      {L"请重新选择图片!", L"", L"知道了", L"", true, false, true, false},
      {L"", L"/home/u/out.txt", L"确定", L"取消", false, true, true, true},
  };
  for (const auto& c : cases) {
    CMessageBoxWnd box(L"温馨提示!", c.text, c.edit, c.ok, c.cancel);
    ASSERT_NE(box.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    EXPECT_EQ(TextOf(box, L"title"), L"温馨提示!");
    EXPECT_EQ(Shown(box, L"msg_text"), c.textShown);
    EXPECT_EQ(Shown(box, L"msg_edit"), c.editShown);
    EXPECT_EQ(Shown(box, L"btn_ok"), c.okShown);
    EXPECT_EQ(Shown(box, L"btn_cancel"), c.cancelShown);
    if (c.textShown) {
      EXPECT_EQ(TextOf(box, L"msg_text"), c.text);
    }
    if (c.editShown) {
      EXPECT_EQ(TextOf(box, L"msg_edit"), c.edit);
    }
    EXPECT_EQ(TextOf(box, L"btn_ok"), c.ok);
    DestroyWindow(box.GetHWND());
  }
}

TEST_F(Notices, MessageBoxResultIsTheButtonOrKeyUsed) {
  constexpr UINT kStillOpen = 7;  // a close the test makes itself: the window was still up
  struct Case {
    const char* what;
    std::function<void(CMessageBoxWnd&)> act;
    UINT result;
  };
  const Case cases[] = {
      {"ok", [](CMessageBoxWnd& box) { ClickControl(box, L"btn_ok"); }, IDOK},
      {"cancel", [](CMessageBoxWnd& box) { ClickControl(box, L"btn_cancel"); }, IDCANCEL},
      {"close", [](CMessageBoxWnd& box) { ClickControl(box, L"closebtn"); }, IDCANCEL},
      {"esc", [](CMessageBoxWnd& box) { PostMessageW(box.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
      {"return does nothing",
       [](CMessageBoxWnd& box) {
         // Return is queued ahead of the test's own close. If the key ended the box, the result
         // would not be 7, which is neither IDOK (1) nor IDCANCEL (2).
         PostMessageW(box.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
         box.Close(kStillOpen);
       },
       kStillOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMessageBoxWnd box(L"警告!", L"请添加文件后再操作!", L"", L"确定", L"取消");
    EXPECT_EQ(RunModal(box, [&] { c.act(box); }), c.result);
  }
}

TEST_F(Notices, ListFullNoticeClosesWithTwoFromEachButtonAndTipClosesByItsButton) {
  // Even btn_ok ends this notice with IDCANCEL (2), so a caller cannot tell from the result which
  // button was used.
  for (const wchar_t* button : {L"closebtn", L"btn_ok", L"btn_cancel"}) {
    CMwssageWndOver notice;
    EXPECT_EQ(RunModal(notice, [&] { ClickControl(notice, button); }), static_cast<UINT>(IDCANCEL));
  }
  CMwssageWndOver notice;
  // Escape gives IDOK here, the reverse of the message box, where it gives IDCANCEL.
  EXPECT_EQ(RunModal(notice, [&] { PostMessageW(notice.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0); }),
            static_cast<UINT>(IDOK));
  CMainAboutPic tip;
  // The tip's close button also gives IDOK, unlike the closebtn of the other two windows.
  EXPECT_EQ(RunModal(tip, [&] { ClickControl(tip, L"closebtn"); }), static_cast<UINT>(IDOK));
}
