// printf-style formatting with the Windows meaning of the conversions, for code
// written against the Windows C runtime. In a wide format %s and %c take wide
// text and %S, %hs and %hc narrow text; in a narrow format it is the other way
// round (%S, %ls, %ws wide). Narrow text given to a wide format, and wide text
// given to a narrow one, is converted through the ANSI code page. %I64d, %I64u,
// %I64x, %Id and %Iu are understood. %n is refused (it writes through an argument).
//
// The C library's own swprintf reads %s as narrow text: code ported from Windows
// must use these functions for wide formats.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/wintypes.h"

std::wstring FormatWide(const wchar_t* format, ...);
std::wstring FormatWideV(const wchar_t* format, va_list arguments);
std::string FormatNarrow(const char* format, ...);
std::string FormatNarrowV(const char* format, va_list arguments);

// Windows' user32 forms: at most 1024 characters with the terminator.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list arguments);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments);
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW

// The C runtime's bounded forms: -1 and an empty buffer when the text does not fit.
int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, va_list arguments);
int sprintf_s(char* buffer, size_t count, const char* format, ...);
int vsprintf_s(char* buffer, size_t count, const char* format, va_list arguments);
// Truncating form: writes at most count characters, terminated only when they fit;
// -1 when the text was cut.
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
