/*
 * Decodes Base64 four characters at a time, gathering 24 bits in quad and cutting them into up to
 * three bytes; empty text gives empty bytes.
 */
#include "Base64.h"

namespace docwright {
namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool lastQuad = at + 4 == text.size();
    int padding = 0;
    unsigned int quad = 0;
    for (size_t i = 0; i < 4; ++i) {
      char c = text[at + i];
      // Padding counts only in the last two places of the last quad; the check below refuses a
      // sextet after it, as in "ab=c".
      if (c == '=' && lastQuad && i >= 2) {
        ++padding;
        quad <<= 6;
        continue;
      }
      int sextet = SextetOf(c);
      if (sextet < 0 || padding > 0) return std::nullopt;
      quad = (quad << 6) | static_cast<unsigned int>(sextet);
    }
    // "aGk=" has sextets 26, 6, 36 and one padding, giving the two bytes "hi".
    bytes.push_back(static_cast<char>((quad >> 16) & 0xFF));
    if (padding < 2) bytes.push_back(static_cast<char>((quad >> 8) & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(quad & 0xFF));
  }
  return bytes;
}

}  // namespace docwright
