// Reading one section of an ini file as its bytes, beside the profile functions, for
// callers that keep a large section compactly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The entries of the first section of that name, in file order, as the file's ANSI
// bytes with blanks trimmed (as GetPrivateProfileSection gives them, unconverted),
// until visit returns false: one read of the file, whose bytes are left in content;
// the views point into it. False when the file cannot be read.
bool ForEachProfileSectionEntry(const std::wstring& section, const std::wstring& fileName, std::string& content,
                                const std::function<bool(std::string_view key, std::string_view value)>& visit);
