/*
 * Checks the layout engine without opening a window. Lay builds a control tree from XML into a
 * paint manager, sets the scale and runs one layout; the tests then find controls by name and
 * compare their rectangles. The first test is a table of small skins, while the other two change
 * the tree after Lay and must call LayoutRoot again before reading positions. The returned manager
 * has to stay alive as long as its controls are used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DuiLib/UIlib.h"

using namespace DuiLib;

namespace {

struct Expect {
  const wchar_t* name;
  RECT rect;
  // When false, only the hidden state is checked and rect is a filler.
  bool visible = true;
};

struct LayoutCase {
  const char* what;
  const wchar_t* xml;
  // 96 is 100 percent, so 144 scales by 1.5. In the 150 percent case a child padding of 5 becomes
  // 7.5 and is cut to 7, which puts b at 60 + 7 = 67.
  int dpi;
  int width;
  int height;
  std::vector<Expect> expect;
};

// Builds a layout into a window-less paint manager and lays it out.
std::unique_ptr<CPaintManagerUI> Lay(const wchar_t* xml, int dpi, int width, int height) {
  auto manager = std::make_unique<CPaintManagerUI>();
  // Set before the XML is read, so building and layout both run at the same scale.
  manager->SetDPI(dpi);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml, nullptr, nullptr, manager.get());
  EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage().GetData();
  if (!root) return manager;
  manager->AttachDialog(root);
  manager->LayoutRoot(RECT{0, 0, width, height});
  return manager;
}

// Rectangles are compared as text so that a failure prints all four edges at once.
std::string Show(const RECT& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

}  // namespace

TEST(Layout, PlacesControlsAsTheSkinSays) {
  // In the vertical case, 200 less the insets leaves 180. Taking off a (30), c (20), two child
  // paddings (10) and b's own top and bottom padding (8) gives b 112, from 51 to 163. In the last
  // case each child's share is 200 / 2 = 100; a is held to 50, and b still gets only 100, so the
  // last 50 pixels stay free.
  const LayoutCase cases[] = {
      {"vertical: inset, child padding, fixed and stretched children, padding",
       L"<VerticalLayout inset='10,10,10,10' childpadding='5'>"
       L"<Control name='a' height='30'/><Control name='b' padding='4,6,8,2'/><Control name='c' height='20' width='50'/>"
       L"</VerticalLayout>",
       96, 200, 200, {{L"a", {10, 10, 190, 40}}, {L"b", {14, 51, 182, 163}}, {L"c", {10, 170, 60, 190}}}},
      {"horizontal: stretch share and vertical centring",
       L"<HorizontalLayout childpadding='10' childvalign='vcenter'>"
       L"<Control name='a' width='40' height='20'/><Control name='b'/><Control name='c' width='30'/></HorizontalLayout>",
       96, 200, 100, {{L"a", {0, 40, 40, 60}}, {L"b", {50, 0, 160, 100}}, {L"c", {170, 0, 200, 100}}}},
      {"horizontal: fixed children centred",
       L"<HorizontalLayout childpadding='10' childalign='center'>"
       L"<Control name='a' width='40'/><Control name='c' width='30'/></HorizontalLayout>",
       96, 200, 50, {{L"a", {60, 0, 100, 50}}, {L"c", {110, 0, 140, 50}}}},
      {"float: pos is relative to the parent's rectangle, inset not counted",
       L"<VerticalLayout inset='7,7,0,0'><Container name='box' height='100' inset='5,5,5,5'>"
       L"<Control name='f' float='true' pos='10,20,60,45'/></Container></VerticalLayout>",
       96, 200, 200, {{L"box", {7, 7, 200, 107}}, {L"f", {17, 27, 67, 52}}}},
      {"tab: the selected page fills the inset area, the others are hidden",
       L"<TabLayout name='tab' inset='4,4,4,4' selectedid='1'><Control name='p0'/><Control name='p1' padding='1,1,1,1'/>"
       L"</TabLayout>",
       96, 100, 80, {{L"p1", {5, 5, 95, 75}}, {L"p0", {0, 0, 0, 0}, false}}},
      {"hidden children take no room",
       L"<VerticalLayout><Control name='a' height='30' visible='false'/><Control name='b' height='20'/></VerticalLayout>",
       96, 100, 100, {{L"b", {0, 0, 100, 20}}, {L"a", {0, 0, 0, 0}, false}}},
      {"150 percent: sizes, insets, paddings and float positions scale",
       L"<VerticalLayout inset='10,10,10,10' childpadding='5'><Control name='a' height='30'/>"
       L"<Control name='b' height='20' width='40' padding='2,0,0,0'/>"
       L"<Control name='f' float='true' pos='10,10,30,20'/></VerticalLayout>",
       144, 300, 300, {{L"a", {15, 15, 285, 60}}, {L"b", {18, 67, 78, 97}}, {L"f", {15, 15, 45, 30}}}},
      {"min and max sizes bound stretched children",
       L"<HorizontalLayout><Control name='a' maxwidth='50'/><Control name='b'/></HorizontalLayout>",
       96, 200, 10, {{L"a", {0, 0, 50, 10}}, {L"b", {50, 0, 150, 10}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto manager = Lay(c.xml, c.dpi, c.width, c.height);
    for (const auto& e : c.expect) {
      CControlUI* control = manager->FindControl(e.name);
      // Stops the whole test, not just this row, since the pointer is used next.
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->IsVisible(), e.visible);
      if (e.visible) {
        EXPECT_EQ(Show(control->GetPos()), Show(e.rect)) << testing::PrintToString(std::wstring(e.name));
      }
    }
  }
}

TEST(Layout, FloatControlMovedByCodeStaysThroughTheNextLayout) {
  auto manager = Lay(L"<Container inset='3,3,3,3'><Control name='f' float='true' pos='10,10,30,30'/></Container>", 144,
                     200, 200);
  CControlUI* control = manager->FindControl(L"f");
  ASSERT_NE(control, nullptr);
  // SetPos takes window pixels, so at 144 DPI these numbers must come back unscaled after the next
  // layout.
  control->SetPos(RECT{100, 50, 130, 80});
  manager->LayoutRoot(RECT{0, 0, 200, 200});
  EXPECT_EQ(Show(control->GetPos()), "100,50,130,80");
  // A new pos attribute is in 96-DPI units again.
  control->SetAttribute(L"pos", L"0,0,20,20");
  manager->LayoutRoot(RECT{0, 0, 200, 200});
  // 20 * 1.5 = 30, and the origin is 0,0 because the container's inset of 3 does not shift a
  // floating child.
  EXPECT_EQ(Show(control->GetPos()), "0,0,30,30");
}

TEST(Layout, ListScrollsItsRowsWithinItsBody) {
  auto manager = Lay(L"<List name='list' header='hidden' vscrollbar='true' scrollstep='30'/>", 96, 120, 100);
  auto* list = static_cast<CListUI*>(manager->FindControl(L"list")->GetInterface(L"List"));
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(26);
    list->Add(row);
  }
  // The rows were added after the layout in Lay, so they have no positions until this second one.
  manager->LayoutRoot(RECT{0, 0, 120, 100});
  EXPECT_EQ(list->GetCount(), 10);
  // Ten rows of 26 make 260; the header is hidden, so the body shows the full 100 and 160 remain
  // to scroll.
  EXPECT_EQ(list->GetScrollRange().cy, 160);
  ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
  EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
  // Rows leave room for the bar.
  EXPECT_EQ(list->GetItemAt(0)->GetPos().right, 120 - list->GetVerticalScrollBar()->GetThickness());
  list->LineDown();
  // One line is the scrollstep from the XML, not the height of a row.
  EXPECT_EQ(list->GetScrollPos().cy, 30);
  // Positions are in window coordinates, so a row scrolled partly off the top has a negative top,
  // here -4.
  EXPECT_EQ(list->GetItemAt(1)->GetPos().top, 26 - 30);
  // Far past the end on purpose: the position must stop at the range of 160, which brings the last
  // row's bottom to 260 - 160 = 100.
  list->SetScrollPos(SIZE{0, 1000});
  EXPECT_EQ(list->GetScrollPos().cy, 160);
  EXPECT_EQ(list->GetItemAt(9)->GetPos().bottom, 100);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  // -1 stands for no selection, which an emptied list must report.
  EXPECT_EQ(list->GetCurSel(), -1);
}
