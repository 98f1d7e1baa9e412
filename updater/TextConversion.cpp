// TEMPORARY until the platform's code pages land.
#include "TextConversion.h"
// Converts between UTF-8 and wide text by hand, with ANSI text treated as UTF-8 throughout.
std::wstring Utf8ToWide(std::string_view s) {
  std::wstring out; size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i]; unsigned cp; int n;
    // The lead byte gives the first bits and the number n of bytes that follow, each adding six
    // bits: E4 BD A0 starts with cp 4 and n 2, becomes 13D, then 4F60.
    if (c < 0x80) { cp = c; n = 0; } else if ((c >> 5) == 6) { cp = c & 31; n = 1; } else if ((c >> 4) == 14) { cp = c & 15; n = 2; } else { cp = c & 7; n = 3; }
    ++i; for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (s[i] & 63);
    out += static_cast<wchar_t>(cp);
  }
  return out;
}
std::string WideToUtf8(std::wstring_view w) {
  std::string out;
  for (wchar_t wc : w) { unsigned c = wc;
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 63)); }
    else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 63)); out += char(0x80 | (c & 63)); }
    else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 63)); out += char(0x80 | ((c >> 6) & 63)); out += char(0x80 | (c & 63)); } }
  return out;
}
// The ANSI functions only forward or copy, so text held as ANSI keeps its UTF-8 bytes.
std::wstring AnsiToWide(std::string_view a) { return Utf8ToWide(a); }
std::string WideToAnsi(std::wstring_view w) { return WideToUtf8(w); }
std::string Utf8ToAnsi(std::string_view u) { return std::string(u); }
