// The arithmetic of the layout-editing mode, free of controls and windows so
// that every placement rule can be checked on plain rectangles: where a
// dragged control lands inside its parent, the guide lines drawn along a
// control, and the offset read-out shown beside it while it is dragged.
#pragma once

#include <array>
#include <string>

#include "platform/wintypes.h"

namespace LayoutEdit {

// Where a drag put a control: `x`, `y` are the new float offset (relative to
// the parent) or the new padding left and top. `corrected` says the raw value
// was pulled back inside the parent, so the overlay shows the control's real
// rectangle instead of the one under the mouse.
struct DragPlacement {
  int x = 0;
  int y = 0;
  bool corrected = false;
};

// The start rectangle moved by the mouse's travel since the drag began.
RECT MovedRect(const RECT& start, POINT startPoint, POINT mouse);

// A float control dragged to `moved` inside its parent's rectangle; the
// control keeps its size (width and height of `moved`).
DragPlacement PlaceFloat(const RECT& moved, const RECT& parent);

// How a layout stacks its children.
enum class StackDirection { Vertical, Horizontal };

// A control in a layout dragged to `moved`: `parent` is the layout's
// rectangle, `inset` its inset and `before` the room the children before the
// control take along the stacking direction (their padding, size and the
// layout's child padding).
DragPlacement PlaceInLayout(const RECT& moved, const RECT& parent, const RECT& inset, int before,
                            StackDirection direction);

// The layouts whose children stand side by side; every other one stacks them.
StackDirection DirectionOfLayout(const std::wstring& className);

// The four guide lines along a control's edges, across the whole root: the
// left and right-minus-one columns from the top of the window to the root's
// bottom, the top and bottom-minus-one rows from the left of the window to
// the root's right. Each line is given as its two end points (left/top and
// right/bottom of the RECT).
std::array<RECT, 4> GuideLines(const RECT& control, const RECT& root);

// The box the offset read-out is drawn in: above the control when there is
// room for it, else below.
RECT OffsetTextBox(const RECT& drag, int controlHeight);

// The read-out: offsets of the dragged rectangle from the window's root and
// from the parent.
std::wstring OffsetText(const RECT& drag, const RECT& root, const RECT& parent);

// Attribute values as the skin file carries them.
std::string FormatPos(int x, int y, int width, int height);
std::string FormatPadding(int left, int top);

}  // namespace LayoutEdit
