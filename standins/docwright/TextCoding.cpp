/*
 * Decodes UTF-8 of any quality into code points and tells which of them XML 1.0 admits.
 */
#include "TextCoding.h"

namespace docwright {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string result;
  size_t at = 0;
  while (at < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    // Length 0 marks a byte that cannot start a sequence, such as a stray continuation byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && at + length <= text.size();
    for (int i = 1; valid && i < length; ++i) {
      unsigned char next = static_cast<unsigned char>(text[at + i]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past Unicode's end: C0 AF decodes to 0x2F,
    // below the 0x80 that two bytes require.
    if (valid && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      result.push_back(U'\uFFFD');
      // Skipping one byte keeps what follows: E4 B8 41 gives two U+FFFD and then "A".
      ++at;
      continue;
    }
    result.push_back(c);
    at += length;
  }
  return result;
}

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace docwright
