// The callers hand paths over in the ANSI code page (GBK); the file system
// takes UTF-8.
#pragma once

#include <optional>
#include <string>

namespace webreq {

// Nothing when the text is not valid GBK.
std::optional<std::string> AnsiToUtf8(const std::string& ansi);

}  // namespace webreq
