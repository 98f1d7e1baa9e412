// TEMPORARY until the platform's code pages land.
#pragma once
#include <string>
#include <string_view>
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::string Utf8ToAnsi(std::string_view utf8);
