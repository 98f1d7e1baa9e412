/*
 * Turns window rectangles and mouse drags into distances from the desktop's edges, and those back
 * into a rectangle. A drag is first put into left-to-right order and then takes the same clamping
 * path as a found window. The hit test works on the handle rectangles and yields an index that the
 * cursor lookup accepts. Nothing is stored between calls.
 */
#include "CaptureSelection.h"

#include <algorithm>
#include <cstdint>

#include "platform/input.h"

namespace {

// Right and bottom are exclusive, so an empty rectangle holds no point; the all-zero middle handle
// relies on this.
bool Holds(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int CursorId(LPCWSTR resource) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(resource)); }

}  // namespace

SelectionInsets InsetsOfRect(const RECT& found, const RECT& desktop) {
  // Parts beyond the desktop count as 0: with a desktop left of -1920, a window at -1928 gives -8
  // and so 0.
  return {std::max(0, static_cast<int>(found.left - desktop.left)), std::max(0, static_cast<int>(found.top - desktop.top)),
          std::max(0, static_cast<int>(desktop.right - found.right)),
          std::max(0, static_cast<int>(desktop.bottom - found.bottom))};
}

SelectionInsets InsetsOfDrag(POINT press, POINT cursor, const RECT& desktop) {
  // A drag may run in any direction: press (300,200) and cursor (100,250) span {100,200,300,250}.
  RECT spanned{std::min(cursor.x, press.x), std::min(cursor.y, press.y), std::max(cursor.x, press.x),
               std::max(cursor.y, press.y)};
  return InsetsOfRect(spanned, desktop);
}

RECT SelectionRect(const SelectionInsets& insets, const RECT& desktop) {
  return {desktop.left + insets.left, desktop.top + insets.top, desktop.right - insets.right,
          desktop.bottom - insets.bottom};
}

std::array<RECT, kHandleCount> HandleRects(const RECT& frame, int leftInset) {
  // Half a handle's side, multiplied before the division: an inset of 2 gives 5, an inset of 1
  // gives 2. An inset of 0 leaves every handle empty.
  const LONG d = leftInset * 5 / 2;
  const LONG cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  const LONG L = frame.left, T = frame.top, R = frame.right, B = frame.bottom;
  return {{{L - d, T - d, L + d, T + d},
           {cx, T - d, cx + d, T + d},
           {R - d, T - d, R + d, T + d},
           {L - d, cy, L + d, cy + d},
           {0, 0, 0, 0},
           {R - d, cy, R + d, cy + d},
           {L - d, B - d, L + d, B + d},
           {cx, B - d, cx + d, B + d},
           {R - d, B - d, R + d, B + d}}};
}

int HitTestHandle(POINT point, const RECT& frame, int leftInset, const RECT& windowRect) {
  const auto handles = HandleRects(frame, leftInset);
  int hit = -1;
  for (int index = kHandleCount - 1; index >= 0 && hit < 0; --index)
    if (Holds(handles[index], point)) hit = index;
  // The frame's inner bands grab where no handle does; against a screen edge the
  // outer half of a handle lies off screen, so there the band wins over handles.
  const LONG band = 2 * leftInset;
  const LONG L = frame.left, T = frame.top, R = frame.right, B = frame.bottom;
  struct InnerBand {
    RECT rect;
    bool nearEdge;
    int handle;
  };
  const InnerBand bands[] = {
      {{L, B - band, R, B}, windowRect.bottom - B < kEdgeGrabDistance, 7},
      {{R - band, T, R, B}, windowRect.right - R < kEdgeGrabDistance, 5},
      {{L, T, L + band, B}, L - windowRect.left < kEdgeGrabDistance, 3},
      {{L, T, R, T + band}, T - windowRect.top < kEdgeGrabDistance, 1},
  };
  // A band near its edge overrides an earlier hit, so the last such band wins: where near left and
  // top bands overlap, 3 is replaced by 1. Other bands only fill in when nothing was hit yet.
  for (const InnerBand& inner : bands)
    if ((hit < 0 || inner.nearEdge) && Holds(inner.rect, point)) hit = inner.handle;
  return hit < 0 ? kMiddleHandle : hit;
}

int CursorOfHandle(int handle) {
  static const LPCWSTR kCursors[kHandleCount] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_ARROW,
                                                 IDC_SIZEWE,   IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE};
  return CursorId(handle >= 0 && handle < kHandleCount ? kCursors[handle] : IDC_ARROW);
}
