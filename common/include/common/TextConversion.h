// Conversions between wide text, UTF-8 and the ANSI code page (936, GBK).
// None fails: a character GBK lacks takes its GB18030 form, malformed UTF-8
// becomes its replacement character. Every call names its code page, so any
// number of threads may convert at once.
#pragma once

#include <string>

std::string base_wstring2string(std::wstring text);
std::wstring UTF82Unicode(const std::string& utf8);
std::string WideToAcp(const std::wstring& text);
// A null text converts as an empty one.
std::string WideCStrToAcp(const wchar_t* text);
std::string Utf8ToAcp(const std::string& utf8);
