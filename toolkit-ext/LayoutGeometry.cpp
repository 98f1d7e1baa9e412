/*
 * Turns rectangles and mouse points into placements, guide lines and attribute text, keeping no
 * state between calls. During a drag, the result of MovedRect goes to PlaceFloat for a float
 * control and to PlaceInLayout for any other; the caller scales the returned x and y and has them
 * formatted as pos or padding. Right and bottom edges are exclusive throughout.
 */
#include "toolkit-ext/LayoutGeometry.h"

#include <algorithm>
#include <cstdio>

namespace LayoutEdit {

RECT MovedRect(const RECT& start, POINT startPoint, POINT mouse) {
  LONG dx = mouse.x - startPoint.x;
  LONG dy = mouse.y - startPoint.y;
  return RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
}

DragPlacement PlaceFloat(const RECT& moved, const RECT& parent) {
  int width = moved.right - moved.left;
  int height = moved.bottom - moved.top;
  DragPlacement place;
  place.x = std::max<int>(0, moved.left - parent.left);
  place.y = std::max<int>(0, moved.top - parent.top);
  // Runs after the clamp at zero and overrides it. With a parent from 100 to 300 and a control
  // moved to 250..330, the offset 150 becomes 200 - 80 = 120, so the right edges meet.
  if (moved.right > parent.right) place.x = (parent.right - parent.left) - width;
  if (moved.bottom > parent.bottom) place.y = (parent.bottom - parent.top) - height;
  // Touching an edge counts as pulled back too, so the overlay never shows
  // the control outside the parent.
  place.corrected = place.x <= 0 || place.y <= 0 || moved.right >= parent.right || moved.bottom >= parent.bottom;
  return place;
}

DragPlacement PlaceInLayout(const RECT& moved, const RECT& parent, const RECT& inset, int before,
                            StackDirection direction) {
  int width = moved.right - moved.left;
  int height = moved.bottom - moved.top;
  int innerWidth = parent.right - parent.left - inset.left - inset.right;
  int innerHeight = parent.bottom - parent.top - inset.top - inset.bottom;
  bool horizontal = direction == StackDirection::Horizontal;
  // Padding counts from where the layout would put the control without any, so the earlier
  // children's room comes off along the stacking axis only. Vertical, with moved.top 140, inset
  // 10, parent top 50 and before 60, rawY is 20.
  int rawX = moved.left - inset.left - parent.left - (horizontal ? before : 0);
  int rawY = moved.top - inset.top - parent.top - (horizontal ? 0 : before);
  DragPlacement place;
  place.x = std::max(0, rawX);
  place.y = std::max(0, rawY);
  // Strictly below zero, unlike PlaceFloat: a padding of exactly 0 is a valid spot and needs no
  // correction.
  place.corrected = rawX < 0 || rawY < 0;
  if (moved.right > parent.right - inset.right) {
    place.x = innerWidth - width - (horizontal ? before : 0);
    place.corrected = true;
  }
  if (moved.bottom > parent.bottom - inset.bottom) {
    place.y = innerHeight - height - (horizontal ? 0 : before);
    place.corrected = true;
  }
  return place;
}

// The match is exact and case-sensitive, so a layout class reporting any other name is measured as
// vertical.
StackDirection DirectionOfLayout(const std::wstring& className) {
  return className == L"HorizontalLayoutUI" || className == L"ListContainerElementUI" ? StackDirection::Horizontal
                                                                                      : StackDirection::Vertical;
}

std::array<RECT, 4> GuideLines(const RECT& control, const RECT& root) {
  return {RECT{control.left, 0, control.left, root.bottom}, RECT{control.right - 1, 0, control.right - 1, root.bottom},
          RECT{0, control.top, root.right, control.top}, RECT{0, control.bottom - 1, root.right, control.bottom - 1}};
}

RECT OffsetTextBox(const RECT& drag, int controlHeight) {
  // A top of 100 is the smallest that goes above, giving a box from 20 to 100; at 99 the box moves
  // under the control.
  if (drag.top > 99) return RECT{drag.left + 2, drag.top - 80, drag.left + 100, drag.top};
  return RECT{drag.left + 2, drag.top + controlHeight, drag.left + 100, drag.top + controlHeight + 100};
}

std::wstring OffsetText(const RECT& drag, const RECT& root, const RECT& parent) {
  wchar_t text[160];
  std::swprintf(text, sizeof text / sizeof text[0], L"leftWnd:%dpx\ntopWnd:%dpx\nleftPar:  %dpx\nTopPar:  %dpx",
                static_cast<int>(drag.left - root.left), static_cast<int>(drag.top - root.top),
                static_cast<int>(drag.left - parent.left), static_cast<int>(drag.top - parent.top));
  return text;
}

std::string FormatPos(int x, int y, int width, int height) {
  char text[64];
  // The last two values are the right and bottom edges, not the size: 10, 20, 100, 30 gives
  // "10,20,110,50".
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", x, y, x + width, y + height);
  return text;
}

std::string FormatPadding(int left, int top) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", left, top);
  return text;
}

}  // namespace LayoutEdit
