// The rising button and the growing underline, frame by frame: the tests deliver
// the timer frames themselves, so no test waits on the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "ButtonExtUI.h"
#include "DuiLib/UIlib.h"
#include "VerticalLayoutExUI.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

// Checks two animated controls without a window or a running clock. A small XML layout is built
// through a callback that creates the two custom classes and returns null for other names, then
// laid out at a chosen DPI. Tests look controls up by name, send them mouse events, and play each
// animation by sending timer events with the matching id, reading position and width between
// frames. An enter or leave has to come before the frames it is meant to start, and each test
// builds its own panel, so no animation state carries over.
class Controls : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const wchar_t* className) override {
    if (wcscmp(className, L"ButtonEx") == 0) return new CButtonExtUI;
    if (wcscmp(className, L"VerticalLayoutEx") == 0) return new CVerticalLayoutExUI;
    return nullptr;
  }
};

// The tests find controls by these names. Option and underline fill the tab exactly, 47 + 3 = 50
// high, and the underline starts hidden.
constexpr const wchar_t* kLayout =
    L"<Window size=\"600,300\"><HorizontalLayout inset=\"20,40,20,20\" childpadding=\"10\">"
    L"<ButtonEx name=\"tile\" width=\"120\" height=\"100\" text=\"tile\" />"
    L"<VerticalLayoutEx name=\"tab\" width=\"142\" height=\"50\" childalign=\"center\">"
    L"<Option name=\"opt\" height=\"47\" text=\"tab\" group=\"tabs\" />"
    L"<Label name=\"xxx\" width=\"20\" height=\"3\" bkcolor=\"#FF347AEA\" visible=\"false\" />"
    L"</VerticalLayoutEx></HorizontalLayout></Window>";

// A window-less paint manager holding one tile and one tab.
class Panel {
 public:
  explicit Panel(int dpi = 96) {
    manager.SetDPI(dpi);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(kLayout, nullptr, &controls, &manager);
    // GoogleTest's ASSERT macros return from the function and so cannot stand in a constructor.
    EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage().GetData();
    manager.AttachDialog(root);
    // 900 by 450 is the 600 by 300 layout at 150%, so one rectangle has room for both DPIs used
    // here.
    manager.LayoutRoot(RECT{0, 0, 900, 450});
  }
  // The name must be one in kLayout, because the control found is used at once.
  void Send(const wchar_t* name, int type, WPARAM wParam = 0) {
    TEventUI event;
    event.Type = type;
    event.pSender = manager.FindControl(name);
    event.wParam = wParam;
    event.pSender->Event(event);
  }
  // Delivers one frame of each animation timer the control might run.
  void Frame(const wchar_t* name) {
    // In the tests, 0x5201 raises the button and 0x5202 sinks it; 0x5203 grows the underline and
    // 0x5204 shrinks it.
    for (UINT id : {0x5201u, 0x5202u, 0x5203u, 0x5204u}) Send(name, UIEVENT_TIMER, id);
  }
  CButtonExtUI* Tile() { return static_cast<CButtonExtUI*>(manager.FindControl(L"tile")); }
  CVerticalLayoutExUI* Tab() { return static_cast<CVerticalLayoutExUI*>(manager.FindControl(L"tab")); }
  CControlUI* Bar() { return manager.FindControl(L"xxx"); }

  // Declared before the manager, so it is destroyed after it.
  Controls controls;
  CPaintManagerUI manager;
};

}  // namespace

TEST(ButtonExt, RisesFourPixelsAndSinksBackFromWhereverItIs) {
  Panel panel;
  CButtonExtUI* tile = panel.Tile();
  EXPECT_EQ(tile->GetInterface(L"buttonextui"), tile);
  const RECT resting = tile->GetPos();

  panel.Send(L"tile", UIEVENT_MOUSEENTER);
  std::vector<LONG> tops;
  // Six frames for a rise of four: the last two show that it stops at the top.
  for (int i = 0; i < 6; ++i) {
    panel.Send(L"tile", UIEVENT_TIMER, 0x5201);
    tops.push_back(tile->GetPos().top);
  }
  EXPECT_EQ(tops, (std::vector<LONG>{resting.top - 1, resting.top - 2, resting.top - 3, resting.top - 4,
                                     resting.top - 4, resting.top - 4}));
  EXPECT_EQ(tile->GetHeight(), resting.bottom - resting.top);

  // Leaving half-way up sinks from there.
  panel.Send(L"tile", UIEVENT_MOUSELEAVE);
  panel.Send(L"tile", UIEVENT_TIMER, 0x5202);
  EXPECT_EQ(tile->GetPos().top, resting.top - 3);
  // Entering while it sinks puts it back at rest at once and raises it from there.
  panel.Send(L"tile", UIEVENT_MOUSEENTER);
  EXPECT_FALSE(tile->IsLowering());
  EXPECT_EQ(tile->GetPos().top, resting.top);
  EXPECT_EQ(tile->GetRestingRect().top, resting.top);
  panel.Send(L"tile", UIEVENT_TIMER, 0x5201);
  EXPECT_EQ(tile->GetPos().top, resting.top - 1);
  panel.Send(L"tile", UIEVENT_MOUSELEAVE);
  // One pixel is left to sink, so the further rounds check that it does not drop below its resting
  // place.
  for (int i = 0; i < 3; ++i) panel.Frame(L"tile");
  EXPECT_EQ(tile->GetPos().top, resting.top);
  EXPECT_EQ(tile->GetPos().bottom, resting.bottom);
  EXPECT_FALSE(tile->IsLowering());
  EXPECT_FALSE(tile->IsRaising());
}

// The layout moves a raised button (a DPI change while the pointer is over it): it
// stays up above its new place and sinks back to that place, not to the old one.
TEST(ButtonExt, PlacedAnewWhileUpItSinksBackToItsNewPlace) {
  Panel panel;
  panel.Send(L"tile", UIEVENT_MOUSEENTER);
  panel.Send(L"tile", UIEVENT_TIMER, 0x5201);
  panel.Send(L"tile", UIEVENT_TIMER, 0x5201);
  panel.manager.SetDPI(144);
  panel.manager.LayoutRoot(RECT{0, 0, 900, 450});
  // The rectangle is copied because this second panel is gone at the end of the statement.
  const RECT placed = Panel(144).Tile()->GetPos();
  // If both scales gave the same top, the checks below could not tell the new place from the old.
  ASSERT_NE(placed.top, Panel().Tile()->GetPos().top);
  // Two frames raised it by two pixels, and that distance stays two at 144 DPI instead of growing
  // to three.
  EXPECT_EQ(panel.Tile()->GetPos().top, placed.top - 2);
  EXPECT_EQ(panel.Tile()->GetPos().left, placed.left);

  panel.Send(L"tile", UIEVENT_MOUSELEAVE);
  for (int i = 0; i < 4; ++i) panel.Frame(L"tile");
  EXPECT_FALSE(panel.Tile()->IsLowering());
  const RECT rested = panel.Tile()->GetPos();
  EXPECT_EQ(rested.left, placed.left);
  EXPECT_EQ(rested.top, placed.top);
  EXPECT_EQ(rested.right, placed.right);
  EXPECT_EQ(rested.bottom, placed.bottom);
}

TEST(ButtonExt, LeaveWithoutEnterLeavesItInPlace) {
  Panel panel;
  const RECT before = panel.Tile()->GetPos();
  panel.Send(L"tile", UIEVENT_MOUSELEAVE);
  // This includes the raising timer, which must not move a button the pointer never entered.
  panel.Frame(L"tile");
  EXPECT_EQ(panel.Tile()->GetPos().top, before.top);
  EXPECT_EQ(panel.Tile()->GetWidth(), before.right - before.left);
}

TEST(VerticalLayoutEx, UnderlineGrowsFromTheMiddleAndShrinksAwayAtEachScale) {
  struct Case {
    int dpi;
    std::vector<int> widths;
  };
  // Five equal steps lead to the tab's full width: 22 + 5 * 24 = 142, and at 150% 33 + 5 * 36 =
  // 213.
  const Case cases[] = {
      {96, {22, 46, 70, 94, 118, 142}},
      {144, {33, 69, 105, 141, 177, 213}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    Panel panel(c.dpi);
    CControlUI* bar = panel.Bar();
    RECT layout = panel.Tab()->GetPos();
    // Twice the centre avoids halving an odd sum; the tolerance of 1 below is therefore half a
    // pixel.
    int centre2 = layout.left + layout.right;
    panel.Send(L"tab", UIEVENT_MOUSEENTER);
    EXPECT_TRUE(bar->IsVisible());
    // The enter alone already gives the first width, before any timer frame.
    std::vector<int> widths{bar->GetWidth()};
    for (size_t i = 1; i < c.widths.size() + 2; ++i) {
      panel.Send(L"tab", UIEVENT_TIMER, 0x5203);
      // Only changes are recorded, so the two surplus frames add nothing unless the bar grows past
      // its full width.
      if (widths.back() != bar->GetWidth()) widths.push_back(bar->GetWidth());
      EXPECT_LE(std::abs(bar->GetPos().left + bar->GetPos().right - centre2), 1);
      EXPECT_EQ(bar->GetPos().bottom, layout.bottom);
    }
    EXPECT_EQ(widths, c.widths);
    EXPECT_FALSE(panel.Tab()->IsGrowing());

    panel.Send(L"tab", UIEVENT_MOUSELEAVE);
    for (size_t i = 0; i < c.widths.size(); ++i) panel.Send(L"tab", UIEVENT_TIMER, 0x5204);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(panel.Tab()->IsShrinking());
  }
}

TEST(VerticalLayoutEx, SelectedOptionShowsAFullWidthUnderline) {
  Panel panel;
  static_cast<COptionUI*>(panel.manager.FindControl(L"opt"))->Selected(true);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 900, 450);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // No mouse event or timer is sent in this test; the bar is checked after selecting the option
  // and painting once into a memory bitmap.
  panel.manager.Paint(dc, RECT{0, 0, 900, 450});
  // A bitmap must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  RECT layout = panel.Tab()->GetPos();
  const RECT& bar = panel.Bar()->GetPos();
  EXPECT_TRUE(panel.Bar()->IsVisible());
  EXPECT_EQ(bar.left, layout.left);
  EXPECT_EQ(bar.right, layout.right);
  EXPECT_EQ(bar.top, layout.bottom - 3);
  EXPECT_EQ(bar.bottom, layout.bottom);
}
