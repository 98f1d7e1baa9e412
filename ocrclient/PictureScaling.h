// Shrinking 24-bit pictures by area averaging: each new pixel is the mean of the source
// area it covers, as a halftone stretch makes it. FreeImage's own resampler takes seconds
// on the largest pictures an upload may hold; this takes a fraction of that.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace scribon {

// The same shrink fed one 24-bit source row at a time, top to bottom, so that a picture
// read row by row is never held whole: only its rows narrowed to the new width are.
class AreaShrinker {
 public:
  // Sizes are checked by Finish: a target larger than the source gives null there. Rows
  // come in FreeImage's order (bottom row first), or from the top as a file holds them.
  AreaShrinker(int sourceWidth, int sourceHeight, int width, int height, bool fromTop = false);
  ~AreaShrinker();
  AreaShrinker(const AreaShrinker&) = delete;
  AreaShrinker& operator=(const AreaShrinker&) = delete;
  // The next row: sourceWidth pixels of three bytes in FreeImage's order.
  void AddRow(const BYTE* row);
  // The shrunk bitmap once every row was added, else null. The caller releases it.
  FIBITMAP* Finish();

 private:
  struct Columns;
  int sourceWidth_, sourceHeight_, width_, height_;
  bool fromTop_;
  int rowsAdded_ = 0;
  std::unique_ptr<Columns> columns_;
  std::vector<uint8_t> narrowed_;
};

// A new 24-bit bitmap of width x height, which must not exceed the source's size; null
// when the source is not 24-bit or the sizes are out of range. The caller releases it.
FIBITMAP* ShrinkByAreaAverage(FIBITMAP* source, int width, int height);

}  // namespace scribon
