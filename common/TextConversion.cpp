/*
 * Converts text between UTF-8, wide characters and the ANSI code page. Results end at the first
 * zero character, even if the input went on after it.
 */
#include "common/TextConversion.h"

#include <vector>

#include "platform/codepage.h"

namespace {

std::string UpToFirstZero(const char* text) { return std::string(text); }
std::wstring UpToFirstZero(const wchar_t* text) { return std::wstring(text); }

struct WideResult {
  std::wstring text;
  bool complete = false;  // the conversion gave as many characters as it announced
};

// The length -1 makes the call read up to the terminator and count it, so even empty text
// announces 1. A length of 0 therefore means failure.
WideResult Utf8ToWideText(const std::string& utf8) {
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(length + 1, L'\0');
  int converted = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, buffer.data(), length);
  return {UpToFirstZero(buffer.data()), converted == length};
}

}  // namespace

std::string base_wstring2string(std::wstring text) {
  // Characters GBK lacks take GB18030's four-byte forms: four bytes a character, plus
  // the terminator.
  std::vector<char> buffer(4 * text.size() + 2, '\0');
  // The length passed leaves out the terminator, so none is written; the buffer's zero fill ends
  // the text.
  WideCharToMultiByte(ZROCR_ANSI_CODE_PAGE, 0, text.c_str(), static_cast<int>(text.size()), buffer.data(),
                      static_cast<int>(buffer.size()), nullptr, nullptr);
  buffer.back() = '\0';
  return UpToFirstZero(buffer.data());
}

std::wstring UTF82Unicode(const std::string& utf8) { return Utf8ToWideText(utf8).text; }

std::string WideToAcp(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
  if (length < 0) length = 0;
  std::vector<char> buffer(length + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer.data(), length, nullptr,
                      nullptr);
  buffer[length] = '\0';
  return UpToFirstZero(buffer.data());
}

// A null pointer counts as empty text.
std::string WideCStrToAcp(const wchar_t* text) { return WideToAcp(text ? std::wstring(text) : std::wstring()); }

// Stricter than UTF82Unicode, which returns whatever was converted: an incomplete first step gives
// an empty string here.
std::string Utf8ToAcp(const std::string& utf8) {
  WideResult wide = Utf8ToWideText(utf8);
  return wide.complete ? WideToAcp(wide.text) : std::string();
}

