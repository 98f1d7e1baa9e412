/*
 * Converts between UTF-8 bytes and wide characters that hold one code point each. Neither
 * direction reports an error: what it cannot convert becomes U+FFFD and the rest of the text goes
 * on.
 */
#include "TextCodec.h"

namespace DuiLib {

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A broken sequence becomes U+FFFD and the reader moves on one byte.
    if (extra < 0) { out += L'\xFFFD'; ++i; continue; }
    if (extra == 0) { out += static_cast<wchar_t>(c); ++i; continue; }
    // Keeps the payload bits of the lead byte; each following byte adds six. E4 B8 AD gives 4,
    // then 0x138, then 0x4E2D.
    unsigned int code = c & (0x3F >> extra);
    // The whole sequence must fit in the text, or the loop would read past its end.
    bool ok = i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      else code = (code << 6) | (next & 0x3F);
    }
    if (!ok) { out += L'\xFFFD'; ++i; continue; }
    out += static_cast<wchar_t>(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto code = static_cast<unsigned int>(wc);
    // Surrogates and values above U+10FFFF have no valid UTF-8 form.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace DuiLib
