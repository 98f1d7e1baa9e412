// The capture selection's arithmetic: insets from found windows and drags, and
// the handle frame's hit test, as tables.
#include <gtest/gtest.h>

#include <cstdint>

#include "CaptureSelection.h"
#include "platform/input.h"

namespace {

const RECT kDesktop{0, 0, 1920, 1080};

TEST(SelectionInsets, FromFoundWindowAreClampedToTheDesktop) {
  struct Case {
    RECT found;
    SelectionInsets expected;
  } cases[] = {
      {{100, 50, 300, 250}, {100, 50, 1620, 830}},
      {{0, 0, 1920, 1080}, {0, 0, 0, 0}},
      {{-30, -10, 2000, 1100}, {0, 0, 0, 0}},  // a window larger than the screen
      {{-30, 500, 200, 1200}, {0, 500, 1720, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(InsetsOfRect(c.found, kDesktop), c.expected) << c.found.left;
}

TEST(SelectionInsets, FromDragInEveryDirectionAndBeyondTheDesktop) {
  struct Case {
    POINT press, cursor;
    SelectionInsets expected;
  } cases[] = {
      {{100, 100}, {300, 200}, {100, 100, 1620, 880}},  // down and right
      {{300, 200}, {100, 100}, {100, 100, 1620, 880}},  // up and left gives the same rectangle
      {{300, 100}, {100, 200}, {100, 100, 1620, 880}},
      {{100, 100}, {-50, 2000}, {0, 100, 1820, 0}},     // dragged off the screen
      {{100, 100}, {100, 400}, {100, 100, 1820, 680}},  // a line: zero width
  };
  for (const Case& c : cases) {
    SelectionInsets insets = InsetsOfDrag(c.press, c.cursor, kDesktop);
    EXPECT_EQ(insets, c.expected) << c.cursor.x << "," << c.cursor.y;
    EXPECT_GE(insets.left, 0);
    EXPECT_GE(insets.bottom, 0);
  }
  // On a desktop that does not start at the origin the insets are relative to it.
  const RECT shifted{-1920, 0, 0, 1080};
  EXPECT_EQ(InsetsOfDrag({-1800, 10}, {-1700, 110}, shifted), (SelectionInsets{120, 10, 1700, 970}));
  EXPECT_EQ(SelectionRect({120, 10, 1700, 970}, shifted).left, -1800);
}

TEST(HandleFrame, HandleRectanglesWithTheSkinInset) {
  // Inset 2 gives half-size d = 5; middle handles start at the edge's midpoint.
  const auto handles = HandleRects({100, 200, 301, 401}, 2);
  const RECT expected[kHandleCount] = {{95, 195, 105, 205}, {200, 195, 205, 205}, {296, 195, 306, 205},
                                       {95, 300, 105, 305}, {0, 0, 0, 0},         {296, 300, 306, 305},
                                       {95, 396, 105, 406}, {200, 396, 205, 406}, {296, 396, 306, 406}};
  for (int i = 0; i < kHandleCount; ++i) {
    EXPECT_EQ(handles[i].left, expected[i].left) << i;
    EXPECT_EQ(handles[i].top, expected[i].top) << i;
    EXPECT_EQ(handles[i].right, expected[i].right) << i;
    EXPECT_EQ(handles[i].bottom, expected[i].bottom) << i;
  }
}

TEST(HandleFrame, HitTestPicksHandlesBandsAndCursors) {
  const RECT window{0, 0, 1920, 1080};
  const RECT middle{500, 400, 900, 700};  // far from every screen edge
  const RECT corner{0, 0, 400, 300};      // against the top and left edges
  struct Case {
    RECT frame;
    POINT point;
    int handle;
    LPCWSTR cursor;
  } cases[] = {
      {middle, {500, 400}, 0, IDC_SIZENWSE},  {middle, {700, 398}, 1, IDC_SIZENS},
      {middle, {899, 400}, 2, IDC_SIZENESW},  {middle, {498, 550}, 3, IDC_SIZEWE},
      {middle, {902, 552}, 5, IDC_SIZEWE},    {middle, {500, 699}, 6, IDC_SIZENESW},
      {middle, {702, 700}, 7, IDC_SIZENS},    {middle, {903, 703}, 8, IDC_SIZENWSE},
      {middle, {700, 550}, 4, IDC_ARROW},     {middle, {10, 10}, 4, IDC_ARROW},
      // Middle handles span only from the edge's midpoint onward.
      {middle, {499, 545}, 4, IDC_ARROW},     {middle, {695, 398}, 4, IDC_ARROW},
      // Inner bands grab where no handle is.
      {middle, {600, 698}, 7, IDC_SIZENS},    {middle, {898, 600}, 5, IDC_SIZEWE},
      // Against the top-left edges the bands win over the corner handle.
      {corner, {1, 1}, 1, IDC_SIZENS},        {corner, {2, 150}, 3, IDC_SIZEWE},
      {corner, {100, 2}, 1, IDC_SIZENS},
  };
  for (const Case& c : cases) {
    const int handle = HitTestHandle(c.point, c.frame, 2, window);
    EXPECT_EQ(handle, c.handle) << c.point.x << "," << c.point.y;
    EXPECT_EQ(CursorOfHandle(handle), static_cast<int>(reinterpret_cast<std::uintptr_t>(c.cursor))) << handle;
  }
}

}  // namespace
