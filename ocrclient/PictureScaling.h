// Shrinking 24-bit pictures by area averaging: each new pixel is the mean of the source
// area it covers, as a halftone stretch makes it. FreeImage's own resampler takes seconds
// on the largest pictures an upload may hold; this takes a fraction of that.
#pragma once

#include <FreeImage.h>

namespace scribon {

// A new 24-bit bitmap of width x height, which must not exceed the source's size; null
// when the source is not 24-bit or the sizes are out of range. The caller releases it.
FIBITMAP* ShrinkByAreaAverage(FIBITMAP* source, int width, int height);

}  // namespace scribon
