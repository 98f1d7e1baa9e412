// Picture bombs for tests: PNG files of one-bit grey whose header announces a huge
// picture while the file stays small (rows of zeros compress to almost nothing).
#pragma once

#include <string>

namespace test_support {

// Writes a width x height one-bit grey PNG of zeros; false when it could not be written.
bool WritePngBomb(const std::string& path, int width, int height);
// The same picture in memory.
std::string PngBomb(int width, int height);
// A plain grey JPEG in memory, for pictures large in their pixels but not their bytes.
std::string GreyJpeg(int width, int height);

}  // namespace test_support
