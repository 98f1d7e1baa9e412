// Conversion between wide text (UTF-32 wchar_t), the ANSI code page (936, written as
// GB18030: GBK's bytes for GBK's characters, GB18030's forms for the rest) and UTF-8,
// with the Windows functions' semantics, plus std::string helpers for the rest of the
// system. Every call names its code page: nothing here reads or
// changes the process locale, so conversions run safely on any number of threads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

#define CP_THREAD_ACP 3
#define CP_GB18030 54936

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// The code page that CP_ACP, CP_OEMCP and CP_THREAD_ACP stand for.
#define ZROCR_ANSI_CODE_PAGE 936

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                        LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();

// Whole-string helpers. Every character has a form in code page 936 here (GB18030's
// where GBK has none), so no text is lost; what is no character (a lone surrogate,
// bytes that mean nothing in a multibyte code page) becomes '?', malformed UTF-8 U+FFFD.
std::wstring MultiByteToWide(std::string_view text, UINT codePage);
std::string WideToMultiByte(std::wstring_view text, UINT codePage);

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// Nothing when a byte sequence has no meaning in the ANSI code page, for callers that
// must refuse a garbled path rather than guess at it.
std::optional<std::string> AnsiToUtf8Exact(std::string_view ansi);

// Number of UTF-16 code units the text takes on Windows (characters beyond the
// BMP count twice); used where a Windows interface counts wide bytes.
size_t Utf16Length(std::wstring_view wide);

// Turns a nullable C string into a view, so that A forms can forward to W forms.
inline std::string_view ViewOrEmpty(LPCSTR text) { return text ? std::string_view(text) : std::string_view(); }
inline std::wstring_view ViewOrEmpty(LPCWSTR text) { return text ? std::wstring_view(text) : std::wstring_view(); }
