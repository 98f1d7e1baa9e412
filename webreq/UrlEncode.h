// Percent-encoding of a query value into a fixed-size buffer.
#pragma once

#include <cstddef>

namespace webreq {

// Keeps the unreserved characters (letters, digits, "-._~") and writes every
// other byte as %XX. The result always ends in a zero inside `size` bytes; an
// escape that would not fit whole is left out together with all that follows.
void PercentEncode(const char* text, char* out, std::size_t size);

}  // namespace webreq
