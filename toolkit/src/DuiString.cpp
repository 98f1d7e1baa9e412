/*
 * Holds text in a std::wstring and offers it through int positions and lengths, so out-of-range
 * arguments are clamped or answered with an empty result, a null character or -1 before they reach
 * the standard library. Searches translate npos to -1. Formatting first rewrites a Windows-style
 * format for glibc, then prints into a buffer that grows until the result fits, and only then
 * replaces the held text.
 */
#include "DuiLib/DuiString.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace DuiLib {

CDuiString::CDuiString(const wchar_t* text, int length) { Assign(text, length); }

// A negative length takes the text up to its terminator. Otherwise length is only an upper bound:
// Assign(L"abc", 10) stores three characters, because wcsnlen stops at the terminator.
void CDuiString::Assign(const wchar_t* text, int length) {
  if (!text) { m_text.clear(); return; }
  if (length < 0) m_text = text;
  else m_text.assign(text, wcsnlen(text, static_cast<size_t>(length)));
}

wchar_t CDuiString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return L'\0';
  return m_text[static_cast<size_t>(index)];
}

void CDuiString::SetAt(int index, wchar_t ch) {
  if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

int CDuiString::Compare(const wchar_t* text) const { return wcscmp(m_text.c_str(), text ? text : L""); }

int CDuiString::CompareNoCase(const wchar_t* text) const {
  return wcscasecmp(m_text.c_str(), text ? text : L"");
}

void CDuiString::MakeUpper() { for (auto& ch : m_text) ch = static_cast<wchar_t>(towupper(ch)); }
void CDuiString::MakeLower() { for (auto& ch : m_text) ch = static_cast<wchar_t>(towlower(ch)); }

CDuiString CDuiString::Left(int length) const {
  if (length < 0) length = 0;
  return CDuiString(m_text.substr(0, static_cast<size_t>(length)));
}

CDuiString CDuiString::Mid(int position, int length) const {
  if (position < 0) position = 0;
  // substr throws when the start lies past the end, so that case is answered here. A length that
  // is too long is harmless: Mid(3, 10) of "hello" gives "lo".
  if (position >= GetLength()) return CDuiString();
  if (length < 0) return CDuiString(m_text.substr(static_cast<size_t>(position)));
  return CDuiString(m_text.substr(static_cast<size_t>(position), static_cast<size_t>(length)));
}

CDuiString CDuiString::Right(int length) const {
  if (length <= 0) return CDuiString();
  if (length >= GetLength()) return *this;
  return CDuiString(m_text.substr(m_text.size() - static_cast<size_t>(length)));
}

int CDuiString::Find(wchar_t ch, int position) const {
  if (position < 0 || position > GetLength()) return -1;
  auto found = m_text.find(ch, static_cast<size_t>(position));
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CDuiString::Find(const wchar_t* text, int position) const {
  if (!text || position < 0 || position > GetLength()) return -1;
  auto found = m_text.find(text, static_cast<size_t>(position));
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CDuiString::ReverseFind(wchar_t ch) const {
  auto found = m_text.rfind(ch);
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CDuiString::Replace(const wchar_t* from, const wchar_t* to) {
  // An empty pattern would match at every position, so it is refused before the loop.
  if (!from || !*from) return 0;
  std::wstring replacement = to ? to : L"";
  std::wstring pattern = from;
  int count = 0;
  size_t position = 0;
  while ((position = m_text.find(pattern, position)) != std::wstring::npos) {
    m_text.replace(position, pattern.size(), replacement);
    // Continuing after the inserted text keeps the replacement from being searched again;
    // replacing "a" with "aa" would otherwise never end.
    position += replacement.size();
    ++count;
  }
  return count;
}

// Windows' wide printf takes wide text for %s and %c; glibc's takes narrow text
// there and wide text for %ls and %lc. Callers write the Windows form, so the
// format is rewritten before it reaches glibc (%hs and %S stay narrow).
static std::wstring ToGlibcFormat(const wchar_t* format) {
  // "%-5s" becomes "%-5ls", while "%hs" and "%S" both become "%s". A format that already says
  // "%ls" passes unchanged: the l is copied here and the s as ordinary text on the next round.
  std::wstring out;
  for (const wchar_t* p = format; *p; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') { out += *p; continue; }
    while (*p && wcschr(L"-+ #0123456789.*", *p)) out += *p++;
    // A format that ends inside a specification must stop here, or the loop's own step would move
    // past the terminator.
    if (!*p) break;
    if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) { out += p[1]; ++p; continue; }
    if (*p == L's' || *p == L'c') { out += L'l'; out += *p; continue; }
    if (*p == L'S' || *p == L'C') { out += static_cast<wchar_t>(towlower(*p)); continue; }
    out += *p;
  }
  return out;
}

static std::wstring FormatArgs(const wchar_t* windowsFormat, va_list args) {
  std::wstring converted = ToGlibcFormat(windowsFormat);
  const wchar_t* format = converted.c_str();
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // vswprintf uses up the argument list it is given, so each attempt needs a fresh copy.
    va_list copy;
    va_copy(copy, args);
    int written = vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    // vswprintf reports -1 both for a short buffer and for a bad format; the
    // buffer stops growing at 1 MB so a bad format cannot loop forever.
    if (written >= 0) return std::wstring(buffer.data(), static_cast<size_t>(written));
    // The sizes tried run 256, 1024, 4096 and so on up to 1,048,576 characters; a result that
    // still fails there comes back empty.
    if (buffer.size() >= (1u << 20)) return std::wstring();
    buffer.resize(buffer.size() * 4);
  }
}

int CDuiString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is built completely before it replaces m_text, so an argument may point into this
  // string's own text.
  m_text = format ? FormatArgs(format, args) : std::wstring();
  va_end(args);
  return GetLength();
}

int CDuiString::SmallFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  m_text = format ? FormatArgs(format, args) : std::wstring();
  va_end(args);
  return GetLength();
}

}  // namespace DuiLib
