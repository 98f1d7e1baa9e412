// Skin windows without a display: the platform runs them in memory, so the
// window logic (creation from the skin, notifications, modal loops, keys,
// hit tests) is checked without X.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "DuiLib/UIlib.h"
#include "DuiLib/DpiChange.h"
#include "GallerySkin.h"
#include "platform/time.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

class Dialog : public WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"ToolkitHeadlessDialog"; }
  CDuiString GetSkinFile() override { return skin; }
  void InitWindow() override { initialised = m_pm.FindControl(L"dlg_title") != nullptr; }
  CPaintManagerUI& Manager() { return m_pm; }
  LRESULT HitTest(int x, int y) {
    POINT pt{x, y};
    ClientToScreen(m_hWnd, &pt);
    return SendMessageW(m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }
  const wchar_t* skin = L"dialog.xml";
  bool initialised = false;
};

class Headless : public testing::Test {
 protected:
  void SetUp() override {
    // Never the caller's display: these windows live in memory.
    unsetenv("DISPLAY");
    gallery::UseGalleryArchive();
  }
};

}  // namespace

TEST_F(Headless, ModalWindowOnAWorkerThreadEndsWithItsResultOnEsc) {
  UINT result = 0;
  bool initialised = false;
  std::thread worker([&] {
    Dialog dialog;
    dialog.Create(nullptr, L"dialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    initialised = dialog.initialised;
    // The key arrives while the modal loop runs.
    PostMessageW(dialog.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    result = dialog.ShowModal();
  });
  worker.join();
  EXPECT_TRUE(initialised);
  EXPECT_EQ(result, static_cast<UINT>(IDOK));
}

TEST_F(Headless, SkinSizeCaptionAndResizeBorderShapeTheWindow) {
  Dialog dialog;
  ASSERT_NE(dialog.Create(nullptr, L"dialog", WS_POPUP, 0), nullptr);
  RECT rc;
  GetWindowRect(dialog.GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 300);
  EXPECT_EQ(rc.bottom - rc.top, 160);
  EXPECT_EQ(dialog.HitTest(150, 10), HTCAPTION);   // the caption band over a label
  EXPECT_EQ(dialog.HitTest(150, 100), HTCLIENT);   // below the band
  DestroyWindow(dialog.GetHWND());
}

TEST_F(Headless, AWindowWhoseSkinIsBrokenStaysUpWithoutControlsAndSaysWhy) {
  Dialog dialog;
  dialog.skin = L"fault_unknown_tag.xml";
  ASSERT_NE(dialog.Create(nullptr, L"broken", WS_POPUP, 0), nullptr);
  EXPECT_FALSE(dialog.initialised);
  EXPECT_EQ(dialog.Manager().GetRoot(), nullptr);
  EXPECT_GE(dialog.GetSkinError().Find(L"Blinker"), 0);
  DestroyWindow(dialog.GetHWND());
}

TEST_F(Headless, ADpiChangeScalesTheWindowWithItsContent) {
  Dialog dialog;
  ASSERT_NE(dialog.Create(nullptr, L"dialog", WS_POPUP, 0), nullptr);
  dialog.Manager().SetDPI(144);
  RECT rc;
  GetWindowRect(dialog.GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 450);
  EXPECT_EQ(rc.bottom - rc.top, 240);
  EXPECT_EQ(dialog.HitTest(150, 40), HTCAPTION);  // the caption band scaled to 45
  EXPECT_EQ(dialog.HitTest(150, 50), HTCLIENT);
  DestroyWindow(dialog.GetHWND());
}

TEST(FittingScale, TheLargestScaleAtWhichASizeFitsAnArea) {
  struct Case {
    int percent;
    SIZE size;
    int width, height;
    int fitting;
  };
  const Case cases[] = {
      {150, {1060, 750}, 1920, 1080, 144},  // 1080 high: 750 x 1.44 is all of it
      {100, {1060, 750}, 1920, 1080, 100},  // fits as asked
      {200, {1060, 750}, 1366, 2000, 128},  // the width limits
      {150, {0, 0}, 1920, 1080, 150},       // a window without a skin size
      {150, {1060, 750}, 0, 0, 150},        // an area that says nothing
      {150, {1060, 750}, 100, 100, 50},     // never below half size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(CDPI::FittingScale(c.percent, c.size, c.width, c.height), c.fitting);
  }
}

TEST_F(Headless, AWindowThatWouldNotFitTheWorkAreaTakesTheLargestScaleThatDoes) {
  Dialog dialog;
  dialog.skin = L"gallery.xml";  // 680 x 580
  ASSERT_NE(dialog.Create(nullptr, L"gallery", WS_POPUP, 0), nullptr);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_EQ(work.bottom - work.top, 1080);
  struct Case {
    int dpi, scale;
  };
  for (const Case& c : {Case{144, 150}, Case{192, 186}, Case{288, 186}, Case{96, 100}}) {
    SCOPED_TRACE(c.dpi);
    dialog.Manager().SetDPI(c.dpi);
    EXPECT_EQ(dialog.Manager().GetDPIObj()->GetScale(), c.scale);
    RECT rc;
    GetWindowRect(dialog.GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 680 * c.scale / 100);
    EXPECT_EQ(rc.bottom - rc.top, 580 * c.scale / 100);
  }
  // A window that follows another's scale takes it as it is.
  dialog.Manager().SetScale(300);
  EXPECT_EQ(dialog.Manager().GetDPIObj()->GetScale(), 300);
  DestroyWindow(dialog.GetHWND());
}

TEST_F(Headless, WindowsOwnedByAFittedWindowTakeItsScaleAndFitTheWorkAreaThemselves) {
  Dialog main;
  main.skin = L"gallery.xml";  // 680 x 580: fitted to 186% on the 1080-pixel work area
  ASSERT_NE(main.Create(nullptr, L"gallery", WS_POPUP, 0), nullptr);
  Dialog owned;  // 300 x 160: would fit at 300%
  ASSERT_NE(owned.Create(main.GetHWND(), L"dialog", WS_POPUP, 0), nullptr);
  Dialog second;  // owned by the owned one: the chain reaches the main window
  ASSERT_NE(second.Create(owned.GetHWND(), L"dialog", WS_POPUP, 0), nullptr);
  Dialog alone;
  ASSERT_NE(alone.Create(nullptr, L"dialog", WS_POPUP, 0), nullptr);
  struct Case {
    int dpi, familyScale;
  };
  for (const Case& c : {Case{288, 186}, Case{144, 150}, Case{96, 100}}) {
    SCOPED_TRACE(c.dpi);
    // The owned windows hear of the change first: they work out the owner's scale themselves.
    for (Dialog* window : {&second, &owned, &main, &alone}) window->Manager().SetDPI(c.dpi);
    for (Dialog* window : {&main, &owned, &second})
      EXPECT_EQ(window->Manager().GetDPIObj()->GetScale(), c.familyScale);
    EXPECT_EQ(alone.Manager().GetDPIObj()->GetScale(), c.dpi * 100 / 96);
    RECT rc;
    GetWindowRect(second.GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 300 * c.familyScale / 100);
  }
  for (Dialog* window : {&second, &owned, &main, &alone}) DestroyWindow(window->GetHWND());
}

namespace {

// A dialog that follows DPI changes by the rule every window of the system follows.
class Following : public Dialog {
 public:
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    if (uMsg == WM_DPICHANGED) FollowDpiChange(m_pm, m_hWnd, wParam, lParam, tracker);
    bHandled = FALSE;
    return 0;
  }
  SIZE Size() const {
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  }
  CDpiChangeTracker tracker;
};

}  // namespace

// The system suggests the window's size times new DPI / old DPI. A window fitted to the
// work area at one scale or both, or at a scale whose sizes do not scale back exactly,
// stands at the size of its own scale all the same, and so does the dialog it owns: the
// same sizes at the same DPI after every round trip.
TEST_F(Headless, FittedWindowsKeepTheirSizesThroughScaleRoundTrips) {
  ULONGLONG tick = 1000000;
  SetTickSourceForTesting([&tick] { return tick; });
  Following main;
  main.skin = L"gallery.xml";  // 680 x 580: fitted to 186% on the 1080-pixel work area
  ASSERT_NE(main.Create(nullptr, L"gallery", WS_POPUP, 0), nullptr);
  Following owned;  // 300 x 160
  ASSERT_NE(owned.Create(main.GetHWND(), L"dialog", WS_POPUP, 0), nullptr);
  struct Case {
    UINT dpi;
    SIZE main, owned;
  };
  const Case cases[] = {
      {288, {1264, 1078}, {558, 297}},  // 300% asked, 186% taken
      {96, {680, 580}, {300, 160}},     // from the fitted scale back to the skin's size
      {192, {1264, 1078}, {558, 297}},  // 200% asked, 186% again
      {288, {1264, 1078}, {558, 297}},  // fitted before and after
      {144, {1020, 870}, {450, 240}},   // 150% fits
      {288, {1264, 1078}, {558, 297}},
      {96, {680, 580}, {300, 160}},
      {110, {782, 667}, {345, 184}},  // 115%: the suggestion back would round to 682 x 582
      {96, {680, 580}, {300, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    tick += 1000;  // each change well apart from the last
    InjectDpiChange(c.dpi);
    EXPECT_EQ(main.Size().cx, c.main.cx);
    EXPECT_EQ(main.Size().cy, c.main.cy);
    EXPECT_EQ(owned.Size().cx, c.owned.cx);
    EXPECT_EQ(owned.Size().cy, c.owned.cy);
  }
  InjectDpiChange(96);
  SetTickSourceForTesting({});
  DestroyWindow(owned.GetHWND());
  DestroyWindow(main.GetHWND());
}

namespace {

// A window that deletes itself when it goes, and goes from within its own click: by
// DestroyWindow there and then, or while a modal window opened by the click runs (a
// menu panel that closes when it loses the focus to the window it opened).
class SelfClosing : public WindowImplBase {
 public:
  enum class Road { kDestroyInClick, kCloseDuringModal };
  SelfClosing(Road road, bool& deleted, bool& aliveAfterClose) : road_(road), deleted_(deleted), alive_(aliveAfterClose) {}
  ~SelfClosing() override { deleted_ = true; }
  const wchar_t* GetWindowClassName() const override { return L"ToolkitSelfClosing"; }
  CDuiString GetSkinFile() override {
    return L"<Window size=\"200,100\"><VerticalLayout><Button name=\"go\" width=\"120\" height=\"60\"/>"
           L"</VerticalLayout></Window>";
  }
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
  }
  void OnClick(TNotifyUI& msg) override {
    if (msg.pSender->GetName() != L"go") return;
    if (road_ == Road::kDestroyInClick) {
      ::DestroyWindow(m_hWnd);
    } else {
      Close();
      Dialog modal;
      modal.Create(m_hWnd, L"modal", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
      modal.Close();
      modal.ShowModal();
    }
    alive_ = !deleted_;
  }

 private:
  Road road_;
  bool& deleted_;
  bool& alive_;
};

}  // namespace

// The object must outlive every handler of the message that closed its window, and be
// deleted once they are done.
TEST_F(Headless, AWindowClosedFromItsOwnClickOutlivesTheClick) {
  for (SelfClosing::Road road : {SelfClosing::Road::kDestroyInClick, SelfClosing::Road::kCloseDuringModal}) {
    SCOPED_TRACE(static_cast<int>(road));
    bool deleted = false, aliveAfterClose = false;
    auto* window = new SelfClosing(road, deleted, aliveAfterClose);
    HWND hwnd = window->Create(nullptr, L"self closing", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    ASSERT_NE(hwnd, nullptr);
    const LPARAM at = MAKELPARAM(20, 20);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(aliveAfterClose);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(deleted);
  }
}

TEST_F(Headless, TheFocusedEditTellsTheInputMethodWhereItsCaretStands) {
  class EditsDialog : public Dialog {
    CControlUI* CreateControl(const wchar_t* className) override { return swatches.CreateControl(className); }
    gallery::SwatchCallback swatches;
  } dialog;
  dialog.skin = L"gallery.xml";
  ASSERT_NE(dialog.Create(nullptr, L"gallery", WS_POPUP | WS_VISIBLE, 0), nullptr);
  HWND hwnd = dialog.GetHWND();
  UpdateWindow(hwnd);
  CPaintManagerUI& manager = dialog.Manager();
  const struct {
    const wchar_t* name;
    bool takesText;
  } cases[] = {{L"edt_name", true}, {L"edt_num", true}, {L"red_notes", true}, {L"edt_ro", false},
               // A password takes keys as typed: nothing composed shows in clear text.
               {L"edt_pwd", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(c.name));
    CControlUI* edit = manager.FindControl(c.name);
    ASSERT_NE(edit, nullptr);
    manager.SetFocus(edit);
    HIMC context = ImmGetContext(hwnd);
    EXPECT_EQ(context != nullptr, c.takesText);
    if (!context) continue;
    COMPOSITIONFORM form;
    ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
    const RECT box = edit->GetPos();
    EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
    EXPECT_TRUE(PtInRect(&box, form.ptCurrentPos)) << form.ptCurrentPos.x << "," << form.ptCurrentPos.y;
    // Typing moves the caret, and the spot follows once the edit is drawn.
    edit->SetText(L"");
    UpdateWindow(hwnd);
    ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
    const LONG before = form.ptCurrentPos.x;
    SendMessageW(hwnd, WM_CHAR, L'7', 0);
    SendMessageW(hwnd, WM_CHAR, L'8', 0);
    UpdateWindow(hwnd);
    ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
    EXPECT_GT(form.ptCurrentPos.x, before);
  }
  // Focus on something that takes no text ends the association.
  manager.SetFocus(nullptr);
  EXPECT_EQ(ImmGetContext(hwnd), nullptr);
  DestroyWindow(hwnd);
}

// A tip names the row under the pointer: once the list scrolls under a resting
// pointer, by the wheel or by code, the tip of the row that moved away goes.
TEST_F(Headless, AToolTipGoesWhenItsControlScrollsAway) {
  Dialog dialog;
  dialog.skin = L"<Window size=\"200,100\"><VerticalLayout name=\"rows\" vscrollbar=\"true\" scrollstep=\"30\">"
                L"<Button height=\"30\" tooltip=\"/pictures/1.png\"/><Button height=\"30\" tooltip=\"/pictures/2.png\"/>"
                L"<Button height=\"30\" tooltip=\"/pictures/3.png\"/><Button height=\"30\" tooltip=\"/pictures/4.png\"/>"
                L"<Button height=\"30\" tooltip=\"/pictures/5.png\"/></VerticalLayout></Window>";
  HWND hwnd = dialog.Create(nullptr, L"rows", WS_POPUP | WS_VISIBLE, 0);
  ASSERT_NE(hwnd, nullptr);
  CPaintManagerUI& manager = dialog.Manager();
  const auto restOnFirstRow = [&] {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
    SendMessageW(hwnd, WM_TIMER, 0xFFF0, 0);  // the pointer has rested
  };
  restOnFirstRow();
  ASSERT_EQ(std::wstring(manager.GetShownToolTip().GetData()), L"/pictures/1.png");
  POINT at{40, 10};
  ClientToScreen(hwnd, &at);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(std::wstring(manager.GetShownToolTip().GetData()), L"");

  auto* rows = static_cast<CContainerUI*>(manager.FindControl(L"rows"));
  rows->SetScrollPos(SIZE{0, 0});
  restOnFirstRow();
  ASSERT_EQ(std::wstring(manager.GetShownToolTip().GetData()), L"/pictures/1.png");
  rows->SetScrollPos(SIZE{0, 30});
  UpdateWindow(hwnd);
  EXPECT_EQ(std::wstring(manager.GetShownToolTip().GetData()), L"");
  DestroyWindow(hwnd);
}
