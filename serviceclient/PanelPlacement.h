// Where a title-bar panel goes on the screen: centred under the point where it fits,
// flush with the screen's or the taskbar's edge where it does not, and opened upward
// when it would pass the bottom.
#pragma once

#include "platform/wintypes.h"

namespace Talk2Svr {

// panel: the panel's size; at: the point in screen coordinates; screen: its size;
// taskbar: the taskbar's rectangle (empty when there is none).
POINT PlaceTitlePanel(SIZE panel, POINT at, int upwardAdjust, SIZE screen, RECT taskbar);

}  // namespace Talk2Svr
