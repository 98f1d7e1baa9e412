// Text routines of the service client: the length-taking conversions between the ANSI
// code page (936) and wide text that its callers use (UTF-8 goes through the platform's
// own conversions), and printf-style formatting into strings. Every conversion names
// its code page, so they run on any thread without touching the process locale.
#pragma once

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/wintypes.h"

namespace Talk2Svr {

std::wstring AnsiToWideString(const char* text, size_t length);  // length 0: up to the terminator
std::string base_wstring2string(const wchar_t* text, size_t length);  // length 0: up to the terminator
std::string WideToAnsiString(const std::wstring& text);
// For names compared without regard to case (control names, kind strings).
std::wstring LowercaseText(const wchar_t* text);

// Local time of day as "H:M:S" without leading zeros.
std::string TimeOfDayText();
std::string TimeOfDayText(const SYSTEMTIME& time);

// The formats are the callers' literals; a variadic template cannot carry the format
// attribute that would let the compiler check them, so it sees a non-literal here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Arguments>
std::string FormatString(const char* format, Arguments... arguments) {
  if (format == nullptr) return {};
  const int length = std::snprintf(nullptr, 0, format, arguments...);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, arguments...);
  text.resize(static_cast<size_t>(length));
  return text;
}

template <typename... Arguments>
std::wstring FormatWString(const wchar_t* format, Arguments... arguments) {
  if (format == nullptr) return {};
  // swprintf cannot measure its result, so the buffer grows until the text fits.
  for (size_t capacity = 256; capacity <= (size_t{1} << 24); capacity *= 4) {
    std::wstring text(capacity, L'\0');
    const int length = std::swprintf(text.data(), capacity, format, arguments...);
    if (length >= 0) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
  }
  return {};
}
#pragma GCC diagnostic pop

}  // namespace Talk2Svr
