// A window opened for another (a dialog, a panel, a message) stands no larger than
// the window it belongs to: where that one took a smaller scale than the display's
// to fit the work area, so does every window it owns. Each skin window leaves its
// skin size on its native window, where the toolkit copy of another library in the
// process finds it too.
#pragma once

#include "platform/wintypes.h"

namespace DuiLib {

// Records a window's skin size (96-DPI units); an empty size records nothing.
void PublishSkinSize(HWND window, SIZE size);

// The largest scale, at most `percent`, at which the window itself (`size`, in 96-DPI
// units) and every window up its chain of owners fit an area of width x height.
int FamilyFittingScale(HWND window, int percent, SIZE size, int width, int height);

}  // namespace DuiLib
