// The version recorded in a program file, as "a.b.c.d".
#pragma once

#include <string>

// Empty when the file carries no version.
std::wstring GetFileVersionString(const std::wstring& path);
