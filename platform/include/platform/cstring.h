// CString: the MFC string class of a Unicode build, over wchar_t. Format follows
// the Windows conversions (platform/format.h). Positions and lengths count wide
// characters; Find returns -1 when nothing is found.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCWSTR text) : text_(text ? text : L"") {}
  // ANSI (code page 936) text, as MFC converts it.
  CString(LPCSTR text);
  CString(LPCWSTR text, int length) : text_(text ? std::wstring(text, length) : std::wstring()) {}
  CString(wchar_t character, int repeat = 1) : text_(repeat > 0 ? repeat : 0, character) {}
  explicit CString(const std::wstring& text) : text_(text) {}
  explicit CString(std::wstring_view text) : text_(text) {}

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text);
  CString& operator=(LPCSTR text);
  CString& operator=(wchar_t character);

  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(wchar_t character);

  operator LPCWSTR() const { return text_.c_str(); }
  LPCWSTR GetString() const { return text_.c_str(); }
  const std::wstring& str() const { return text_; }

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  wchar_t GetAt(int index) const { return text_.at(index); }
  void SetAt(int index, wchar_t character) { text_.at(index) = character; }
  wchar_t operator[](int index) const { return text_.at(index); }

  // Out-of-range counts are clamped, as MFC does.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  int Find(wchar_t character, int start = 0) const;
  int Find(LPCWSTR text, int start = 0) const;
  int ReverseFind(wchar_t character) const;
  int FindOneOf(LPCWSTR characters) const;

  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  // Returns the number of replacements.
  int Replace(wchar_t from, wchar_t to);
  int Replace(LPCWSTR from, LPCWSTR to);
  int Remove(wchar_t character);
  int Insert(int index, wchar_t character);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);

  CString& Trim();
  CString& Trim(wchar_t character);
  CString& Trim(LPCWSTR characters);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t character);
  CString& TrimLeft(LPCWSTR characters);
  CString& TrimRight();
  CString& TrimRight(wchar_t character);
  CString& TrimRight(LPCWSTR characters);

  // The next token after position start, skipping leading delimiters; start is set
  // to -1 when there are no more tokens.
  CString Tokenize(LPCWSTR delimiters, int& start) const;
  CString SpanIncluding(LPCWSTR characters) const;
  CString SpanExcluding(LPCWSTR characters) const;

  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list arguments);
  void AppendFormat(LPCWSTR format, ...);
  void Append(LPCWSTR text) { *this += text; }
  void AppendChar(wchar_t character) { text_.push_back(character); }

  int Compare(LPCWSTR text) const;
  // Compares without regard to ASCII case.
  int CompareNoCase(LPCWSTR text) const;

  // The buffer holds at least minimumLength characters plus a terminator; after
  // writing into it, ReleaseBuffer sets the length (-1: up to the terminator).
  LPWSTR GetBuffer(int minimumLength = 0);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::wstring text_;
};

using CStringW = CString;

CString operator+(const CString& left, const CString& right);
CString operator+(const CString& left, LPCWSTR right);
CString operator+(LPCWSTR left, const CString& right);
CString operator+(const CString& left, wchar_t right);
CString operator+(wchar_t left, const CString& right);
bool operator==(const CString& left, const CString& right);
bool operator==(const CString& left, LPCWSTR right);
bool operator==(LPCWSTR left, const CString& right);
bool operator!=(const CString& left, const CString& right);
bool operator!=(const CString& left, LPCWSTR right);
bool operator!=(LPCWSTR left, const CString& right);
bool operator<(const CString& left, const CString& right);
bool operator>(const CString& left, const CString& right);
