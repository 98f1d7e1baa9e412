// Base64 decoding of the block texts on a command line (standard alphabet,
// "=" padding, no line breaks), as the caller encodes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace docwright {

// The decoded bytes, or nothing when the text is not well-formed Base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace docwright
