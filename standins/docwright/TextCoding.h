// Text conversions Docwright needs: the .ini hand-over files are in the ANSI
// code page (936), block texts arrive as UTF-8 of unknown quality.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace docwright {

// Code page 936 bytes as UTF-8; nothing when a byte sequence has no meaning.
std::optional<std::string> AnsiToUtf8(std::string_view ansi);

// The code points of UTF-8 text; a malformed sequence becomes U+FFFD, so a
// damaged block text still yields a readable document.
std::u32string DecodeUtf8(std::string_view text);

// Whether a code point may stand in an XML 1.0 document.
bool IsXmlCharacter(char32_t c);

}  // namespace docwright
