// Picture bombs for tests: PNG files whose header announces a huge picture while the file
// stays small (rows of zeros compress to almost nothing).
#pragma once

#include <string>

namespace test_support {

// One-bit grey is the smallest file; 8-bit RGBA (all transparent) the largest decode.
enum class BombPixels { OneBitGrey, Rgba };

// Writes a width x height PNG of zeros; false when it could not be written.
bool WritePngBomb(const std::string& path, int width, int height, BombPixels pixels = BombPixels::OneBitGrey);
// The same picture in memory.
std::string PngBomb(int width, int height, BombPixels pixels = BombPixels::OneBitGrey);
// A plain grey JPEG in memory, for pictures large in their pixels but not their bytes.
std::string GreyJpeg(int width, int height);

}  // namespace test_support
