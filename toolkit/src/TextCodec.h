// UTF-8 to wide text and back, for TinyXML and Pango (wide text is UTF-32 here).
#pragma once

#include <string>

namespace DuiLib {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

}  // namespace DuiLib
