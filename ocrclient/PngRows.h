// Reading a PNG one row at a time, each row as 24-bit colour laid on white in FreeImage's
// byte order, so that a large PNG can be shrunk without ever being held whole.
#pragma once

#include <functional>
#include <string>

namespace scribon {

// Calls `start` with the picture's size, then `row` with each row from the top. False
// when the file is no PNG that can be read row by row (an interlaced one needs all its
// rows at once), when `start` refuses the size, or when the file fails part way.
bool ReadPngRows(const std::string& utf8Path, const std::function<bool(int width, int height)>& start,
                 const std::function<void(const unsigned char* row)>& row);

}  // namespace scribon
