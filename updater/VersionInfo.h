// The installed product's version, read from its program file's version record.
#pragma once

#include <string>

// "%d.%d.%d.%d" of the file version; empty when the file has no version record or
// cannot be read (an empty version compares as 0.0.0.0).
std::string GetFileVersionStringA(const std::wstring& path);
