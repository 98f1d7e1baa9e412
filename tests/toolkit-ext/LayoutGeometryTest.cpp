// Where a dragged control lands, and where the overlay is drawn, on plain rectangles.
#include <gtest/gtest.h>

#include "toolkit-ext/LayoutGeometry.h"

using namespace LayoutEdit;

namespace {

// Turns a RECT into a vector so that one EXPECT_EQ compares all four edges and prints them when
// they differ.
std::vector<LONG> Edges(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

// Results are relative to the parent's top left corner. For the case beyond the right edge the
// control is 40 wide, so x = 300 - 40 - 100 = 160, and y = 100 - 50 = 50.
TEST(LayoutGeometry, FloatControlStaysInsideItsParentAndKeepsItsSize) {
  const RECT parent{100, 50, 300, 250};
  struct Case {
    RECT moved;
    int x, y;
    bool corrected;
  } cases[] = {
      {{150, 100, 190, 130}, 50, 50, false},
      {{90, 100, 130, 130}, 0, 50, true},     // left of the parent
      {{150, 40, 190, 70}, 50, 0, true},      // above it
      {{280, 100, 320, 130}, 160, 50, true},  // beyond the right edge: right edge on the parent's
      {{150, 240, 190, 270}, 50, 170, true},  // beyond the bottom
      {{260, 100, 300, 130}, 160, 50, true},  // touching the right edge
      {{60, 10, 100, 40}, 0, 0, true},
  };
  // The case that only touches the right edge gets x = 260 - 100 = 160, the place it already had,
  // yet must still report corrected.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moved.left << "," << c.moved.top);
    DragPlacement place = PlaceFloat(c.moved, parent);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.corrected, c.corrected);
  }
  // Width and height become a right and a bottom edge: 160 + 40 = 200 and 50 + 30 = 80.
  EXPECT_EQ(FormatPos(160, 50, 40, 30), "160,50,200,80");
}

// The inset leaves an inner area of 10..390 by 20..280, and the space taken by earlier children
// counts along the stacking direction only. First case: x = 30 - 10 = 20, y = 100 - 20 - 50 = 30.
// Beyond the inner bottom, y = 280 - 40 - 20 - 50 = 170.
TEST(LayoutGeometry, LayoutChildBecomesPaddingInsideTheInnerArea) {
  const RECT parent{0, 0, 400, 300};
  const RECT inset{10, 20, 10, 20};
  struct Case {
    StackDirection direction;
    RECT moved;
    int before;
    int x, y;
    bool corrected;
  } cases[] = {
      {StackDirection::Vertical, {30, 100, 130, 140}, 50, 20, 30, false},
      {StackDirection::Vertical, {5, 60, 105, 100}, 50, 0, 0, true},        // above its place in the stack
      {StackDirection::Vertical, {300, 100, 400, 140}, 50, 280, 30, true},  // beyond the inner right
      {StackDirection::Vertical, {30, 250, 130, 290}, 50, 20, 170, true},   // beyond the inner bottom
      {StackDirection::Horizontal, {100, 40, 150, 80}, 60, 30, 20, false},
      {StackDirection::Horizontal, {350, 40, 400, 80}, 60, 270, 20, true},
      {StackDirection::Horizontal, {100, 250, 150, 290}, 60, 30, 220, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moved.left << "," << c.moved.top);
    DragPlacement place = PlaceInLayout(c.moved, parent, inset, c.before, c.direction);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.corrected, c.corrected);
  }
  EXPECT_EQ(DirectionOfLayout(L"HorizontalLayoutUI"), StackDirection::Horizontal);
  EXPECT_EQ(DirectionOfLayout(L"ListContainerElementUI"), StackDirection::Horizontal);
  EXPECT_EQ(DirectionOfLayout(L"TabLayoutUI"), StackDirection::Vertical);
  // Formatting does not clamp: a negative padding is written as it is.
  EXPECT_EQ(FormatPadding(-3, 12), "-3,12");
}

// The mouse went from 30,40 to 25,52, so both corners shift by -5,+12 and the size stays.
TEST(LayoutGeometry, MovedRectFollowsTheMouse) {
  EXPECT_EQ(Edges(MovedRect(RECT{10, 20, 50, 60}, POINT{30, 40}, POINT{25, 52})), Edges(RECT{5, 32, 45, 72}));
}

// The order is left, right, top, bottom. A RECT's right and bottom lie one past the last pixel,
// hence 139 and 89 for edges at 140 and 90.
TEST(LayoutGeometry, GuideLinesRunAlongTheEdgesAcrossTheRoot) {
  auto lines = GuideLines(RECT{40, 60, 140, 90}, RECT{0, 0, 500, 400});
  EXPECT_EQ(Edges(lines[0]), Edges(RECT{40, 0, 40, 400}));
  EXPECT_EQ(Edges(lines[1]), Edges(RECT{139, 0, 139, 400}));
  EXPECT_EQ(Edges(lines[2]), Edges(RECT{0, 60, 500, 60}));
  EXPECT_EQ(Edges(lines[3]), Edges(RECT{0, 89, 500, 89}));
}

// The switch falls between 100 and 99: at 100 the box ends at the control's top, at 99 it starts
// at the control's bottom, 99 + 30 = 129.
TEST(LayoutGeometry, OffsetReadOutSitsAboveWhenThereIsRoomElseBelow) {
  struct Case {
    int top;
    RECT box;
  } cases[] = {
      {100, {42, 20, 140, 100}},
      {99, {42, 129, 140, 229}},
      {0, {42, 30, 140, 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    EXPECT_EQ(Edges(OffsetTextBox(RECT{40, c.top, 120, c.top + 30}, 30)), Edges(c.box));
  }
  // The first pair is measured from the second rectangle (70 - 5 = 65), the second pair from the
  // third (70 - 20 = 50).
  EXPECT_EQ(OffsetText(RECT{40, 70, 90, 100}, RECT{0, 5, 400, 300}, RECT{10, 20, 300, 200}),
            L"leftWnd:40px\ntopWnd:65px\nleftPar:  30px\nTopPar:  50px");
}

}  // namespace
