// The arithmetic of the screen-capture selection, free of any window: the
// selection is kept as four insets from the desktop's edges, and the frame around
// a dragged selection carries nine handles whose hit test picks the cursor shape.
#pragma once

#include <array>

#include "platform/wintypes.h"

// Distances of the selection from the desktop rectangle's left, top, right and
// bottom edges; never negative, all 0 for the whole desktop.
struct SelectionInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SelectionInsets&) const = default;
};

// The insets of a found window's rectangle, clamped to the desktop.
SelectionInsets InsetsOfRect(const RECT& found, const RECT& desktop);
// The insets of the rectangle a drag spans from the press point to the cursor.
SelectionInsets InsetsOfDrag(POINT press, POINT cursor, const RECT& desktop);
// The selection in the coordinates the desktop rectangle is given in.
RECT SelectionRect(const SelectionInsets& insets, const RECT& desktop);

// Handle indexes 0..8, row by row; 4 is the middle (no handle, the arrow cursor).
constexpr int kHandleCount = 9;
constexpr int kMiddleHandle = 4;
// A screen edge closer to the frame than this makes the frame's inner band grab.
constexpr int kEdgeGrabDistance = 20;

// The nine handle rectangles of a frame with the given left inset; the middle
// handles span half a handle, from the edge's midpoint onward.
std::array<RECT, kHandleCount> HandleRects(const RECT& frame, int leftInset);
// The handle under a point: the highest index whose rectangle holds it, then the
// inner bands along edges that lie close to the window's edges, else the middle.
int HitTestHandle(POINT point, const RECT& frame, int leftInset, const RECT& windowRect);
// The cursor resource id a handle shows (IDC_SIZENWSE and the others).
int CursorOfHandle(int handle);
