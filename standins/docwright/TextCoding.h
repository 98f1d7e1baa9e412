// Text routines Docwright needs: block texts arrive as UTF-8 of unknown quality.
// (The .ini hand-over files are in the ANSI code page and go through the platform's
// conversion.)
#pragma once

#include <string>
#include <string_view>

namespace docwright {

// The code points of UTF-8 text; a malformed sequence becomes U+FFFD, so a
// damaged block text still yields a readable document.
std::u32string DecodeUtf8(std::string_view text);

// Whether a code point may stand in an XML 1.0 document.
bool IsXmlCharacter(char32_t c);

}  // namespace docwright
