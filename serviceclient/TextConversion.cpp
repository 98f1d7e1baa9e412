/*
 * Wraps the shared code page conversions for callers that hold a pointer and a length, and adds
 * time and lowercase helpers. In the pointer-taking functions here a null pointer gives an empty
 * string.
 */
#include "TextConversion.h"

#include <cwctype>

#include "common/TextConversion.h"
#include "platform/codepage.h"
#include "platform/time.h"

namespace Talk2Svr {

std::wstring AnsiToWideString(const char* text, size_t length) {
  if (text == nullptr) return {};
  // A non-zero length is taken as it stands, so the text needs no terminator then.
  return AnsiToWide(length == 0 ? std::string_view(text) : std::string_view(text, length));
}

std::string base_wstring2string(const wchar_t* text, size_t length) {
  if (text == nullptr) return {};
  // The leading "::" is needed, as the function in this namespace hides the global converter of
  // the same name.
  return ::base_wstring2string(length == 0 ? std::wstring(text) : std::wstring(text, length));
}

std::string WideToAnsiString(const std::wstring& text) { return ::base_wstring2string(text); }

std::string TimeOfDayText(const SYSTEMTIME& time) {
  // Five past nine and seven seconds gives "9:5:7".
  return FormatString("%d:%d:%d", time.wHour, time.wMinute, time.wSecond);
}

std::string TimeOfDayText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return TimeOfDayText(now);
}

std::wstring LowercaseText(const wchar_t* text) {
  std::wstring lower = text ? text : L"";
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

}  // namespace Talk2Svr
