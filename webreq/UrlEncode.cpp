/*
 * Encodes a zero-terminated string in one pass, byte by byte, so a multi-byte character becomes
 * several escapes.
 */
#include "UrlEncode.h"

#include <cstring>

namespace webreq {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

void PercentEncode(const char* text, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t used = 0;
  // A null `text` yields an empty result.
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    // Without the cast, bytes from 0x80 up could be negative and index outside `kHex`.
    unsigned char c = static_cast<unsigned char>(*p);
    std::size_t needed = IsUnreserved(c) ? 1 : 3;
    // Keeps one byte for the terminator: with `size` 4, an escape fits at `used` 0 but not at 1.
    if (used + needed > size - 1) break;
    if (needed == 1) {
      out[used++] = static_cast<char>(c);
    } else {
      out[used++] = '%';
      out[used++] = kHex[c >> 4];
      out[used++] = kHex[c & 0x0F];
    }
  }
  out[used] = '\0';
}

}  // namespace webreq
