/*
 * Stateless arithmetic: a zoom step becomes a factor, the factor a shown size, and that size a
 * centred rectangle or a test of fit.
 */
#include "OcrPictureGeometry.h"

#include <algorithm>

double ZoomFactor(int step) {
  if (step < 0) step = 0;
  if (step >= kZoomStepCount) step = kZoomStepCount - 1;
  return (step + 2) / 10.0;
}

int ShownLength(int length, double factor) { return static_cast<int>(length * factor + 0.5); }

int InitialZoomStep(int width, int height, int areaWidth, int areaHeight) {
  // A side equal to the area's does not count as fitting: 1000 pixels in 1000 start at step 7.
  if (width < areaWidth && height < areaHeight) return kUnzoomedStep;
  for (int step = kUnzoomedStep; step >= 1; --step) {
    double factor = ZoomFactor(step);
    if (ShownLength(width, factor) < areaWidth && ShownLength(height, factor) < areaHeight) return step;
  }
  // Returned untested, so a huge picture may still overhang the area at 0.2.
  return 0;
}

RECT CenteredPictureRect(int shownWidth, int shownHeight, int areaWidth, int areaHeight) {
  int left = (areaWidth - shownWidth) / 2;
  int top = (areaHeight - shownHeight) / 2;
  return RECT{left, top, left + shownWidth, top + shownHeight};
}

bool PanAllowed(const RECT& proposed, int areaWidth, int areaHeight, int margin) {
  // One oversized side is enough to allow moves along both axes.
  if (proposed.right - proposed.left <= areaWidth && proposed.bottom - proposed.top <= areaHeight) return false;
  if (proposed.bottom < margin || proposed.right < margin) return false;
  if (proposed.left > areaWidth - margin || proposed.top > areaHeight - margin) return false;
  return true;
}

int FittedRowHeight(int textHeight) {
  // The space a one-line row leaves around its text (30 less a 14-pixel font's 18-pixel line).
  constexpr int kRowMargin = 12;
  constexpr int kOneLineRow = 30;
  // Two 18-pixel lines give 36 + 12 = 48.
  return std::max(kOneLineRow, textHeight + kRowMargin);
}
