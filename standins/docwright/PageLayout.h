// How a page is laid out. The caller scales every box to a page unit that is a
// screen pixel at 96 dpi (so an A4 page is 794 units wide) and leaves room for
// a 25-unit margin on each side; both formats share these rules.
#pragma once

#include <vector>

#include "TextCommand.h"

namespace docwright {

constexpr int kTwipsPerUnit = 15;  // 1440 twips an inch, 96 units an inch
constexpr int kMarginUnits = 25;
constexpr int kLargestPageTwips = 31680;  // 22 inches, the word processors' limit

struct PageSize {
  int widthTwips = 0;
  int heightTwips = 0;
};

// The page for a picture width on the line (500 when the caller could not read
// it): the page width the caller's scale factor aims at, an A-series height, and
// taller when the blocks reach further down.
PageSize PageForCommand(const TextCommand& command);

// Where a keep-layout block is placed, in twips from the page's top left corner.
struct PlacedBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A block whose box has no area (the caller scales every box to 0 when it could
// not read the picture's size) has no place and is flowed as a paragraph instead.
bool HasPlace(const TextBlock& block);
PlacedBox PlaceOf(const TextBlock& block);

// Font size in half points for a text of the given height in units.
int HalfPointsForHeight(int heightUnits);

}  // namespace docwright
