// The arithmetic of the result window's picture area: the zoom table, the shown
// size, the first zoom step of a picture, centring, and which pans are allowed.
#pragma once

#include "platform/wintypes.h"

constexpr int kZoomStepCount = 16;
constexpr int kUnzoomedStep = 8;
// Zoom factor of each step: 0.2 to 1.7 by 0.1; step 8 is 1.0.
double ZoomFactor(int step);
// (int)(size x factor + 0.5)
int ShownLength(int length, double factor);
// Step 8 when the picture fits at 1.0, else the largest step from 8 down to 1 at
// which it fits strictly inside the area, else 0.
int InitialZoomStep(int width, int height, int areaWidth, int areaHeight);
// The picture of the shown size, centred in the area (integer division).
RECT CenteredPictureRect(int shownWidth, int shownHeight, int areaWidth, int areaHeight);
// A pan keeps at least `margin` pixels of a picture larger than the area inside it;
// a picture that fits does not pan at all.
bool PanAllowed(const RECT& proposed, int areaWidth, int areaHeight, int margin);
// Height of a result row (96-DPI units) that holds text of the given height: one
// line's row is 30 high, and each further line adds its own height, not more.
int FittedRowHeight(int textHeight);
