#include "PageLayout.h"

#include <algorithm>

namespace docwright {
namespace {

// The caller divides by the width of one of these pages plus the two margins.
int PageWidthUnits(int pictureWidth) {
  if (pictureWidth <= 794) return 794;
  if (pictureWidth <= 1123) return 1123;
  if (pictureWidth <= 1633) return 1633;
  return 1683;
}

}  // namespace

PageSize PageForCommand(const TextCommand& command) {
  int widthUnits = PageWidthUnits(command.pictureWidth);
  int heightUnits = widthUnits * 1123 / 794;
  for (const TextBlock& block : command.blocks)
    if (HasPlace(block)) heightUnits = std::max(heightUnits, block.bottom + 2 * kMarginUnits);
  return {std::min(widthUnits * kTwipsPerUnit, kLargestPageTwips),
          std::min(heightUnits * kTwipsPerUnit, kLargestPageTwips)};
}

bool HasPlace(const TextBlock& block) { return block.right > block.left && block.bottom > block.top; }

PlacedBox PlaceOf(const TextBlock& block) {
  int left = std::max(block.left, 0);
  int top = std::max(block.top, 0);
  return {(left + kMarginUnits) * kTwipsPerUnit, (top + kMarginUnits) * kTwipsPerUnit,
          std::max(block.right - left, 1) * kTwipsPerUnit, std::max(block.bottom - top, 1) * kTwipsPerUnit};
}

int HalfPointsForHeight(int heightUnits) {
  // A line of text fills about four fifths of its box; a unit is 0.75 pt.
  // Wide arithmetic: the function takes any height, not only one from a checked line.
  long long halfPoints = static_cast<long long>(heightUnits) * 6 / 5;
  return static_cast<int>(std::clamp(halfPoints, 10ll, 144ll));
}

}  // namespace docwright
