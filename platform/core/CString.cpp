/*
 * Stores text as wide characters in text_, a std::wstring, and puts the CString calls on top of
 * it. Positions and counts come in as int, so most methods first bring them into range or answer
 * -1, because the wstring calls underneath take unsigned sizes. Narrow text is decoded through
 * AnsiToWide on the way in. Editing methods change text_ in place, while Left, Mid, Tokenize and
 * the span methods return new strings. GetBuffer lends out the storage itself, and ReleaseBuffer
 * must follow to set the length again.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cwchar>

#include "platform/codepage.h"
#include "platform/format.h"

namespace {

// Only the 26 ASCII letters are folded, so the result doesn't depend on the locale, and accented
// or Chinese characters pass through unchanged.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }
wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

// The null test comes first because AnsiToWide takes a string_view, which can't be built from a
// null pointer.
CString::CString(LPCSTR text) : text_(text ? AnsiToWide(text) : std::wstring()) {}

CString& CString::operator=(LPCWSTR text) {
  text_ = text ? text : L"";
  return *this;
}

CString& CString::operator=(LPCSTR text) {
  text_ = text ? AnsiToWide(text) : std::wstring();
  return *this;
}

CString& CString::operator=(wchar_t character) {
  text_.assign(1, character);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  text_ += text.text_;
  return *this;
}

CString& CString::operator+=(LPCWSTR text) {
  if (text) text_ += text;
  return *this;
}

CString& CString::operator+=(wchar_t character) {
  text_.push_back(character);
  return *this;
}

// A negative count gives an empty string; substr itself cuts a count beyond the end.
CString CString::Left(int count) const { return CString(text_.substr(0, std::max(count, 0))); }

CString CString::Right(int count) const {
  // Capping n at the length keeps the subtraction below from wrapping: Right(5) of "abc" takes n =
  // 3 and returns it all.
  size_t n = std::min<size_t>(std::max(count, 0), text_.size());
  return CString(text_.substr(text_.size() - n));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // first is clamped before count, since the room left depends on it. For "hello", Mid(3, 10)
  // becomes first 3, count 2 and returns "lo"; Mid(9, 2) becomes first 5, count 0 and returns an
  // empty string.
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(text_.substr(first, count));
}

int CString::Find(wchar_t character, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t found = text_.find(character, start);
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::Find(LPCWSTR text, int start) const {
  // A start equal to the length is allowed: an empty search text is found there, and other text
  // gives -1.
  if (!text || start < 0 || start > GetLength()) return -1;
  size_t found = text_.find(text, start);
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(wchar_t character) const {
  size_t found = text_.rfind(character);
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::FindOneOf(LPCWSTR characters) const {
  if (!characters) return -1;
  size_t found = text_.find_first_of(characters);
  return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

CString& CString::MakeLower() {
  std::transform(text_.begin(), text_.end(), text_.begin(), LowerAscii);
  return *this;
}

CString& CString::MakeUpper() {
  std::transform(text_.begin(), text_.end(), text_.begin(), UpperAscii);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(text_.begin(), text_.end());
  return *this;
}

// Counts a match even when from and to are the same character.
int CString::Replace(wchar_t from, wchar_t to) {
  int count = 0;
  for (wchar_t& c : text_)
    if (c == from) {
      c = to;
      ++count;
    }
  return count;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
  // An empty pattern would match at every position without moving forward, so the loop below would
  // not end.
  if (!from || !*from) return 0;
  std::wstring_view pattern(from), replacement(to ? to : L"");
  std::wstring result;
  int count = 0;
  size_t position = 0;
  // The search resumes after the matched text and never looks at what was inserted. Replacing "aa"
  // by "b" in "aaa" matches at 0, goes on from 2, copies the last "a" and gives "ba" with a count
  // of 1. text_ stays unchanged until the loop is over, so from and to may point into it.
  for (size_t found; (found = text_.find(pattern, position)) != std::wstring::npos; position = found + pattern.size()) {
    result.append(text_, position, found - position);
    result += replacement;
    ++count;
  }
  result.append(text_, position);
  text_ = std::move(result);
  return count;
}

int CString::Remove(wchar_t character) {
  size_t before = text_.size();
  // std::remove only moves the kept characters forward; erase then drops the leftover tail, and
  // the change in size is the count.
  text_.erase(std::remove(text_.begin(), text_.end(), character), text_.end());
  return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, wchar_t character) {
  // A negative index inserts at the front and one past the end appends, where the bare wstring
  // call would throw.
  text_.insert(std::clamp<size_t>(std::max(index, 0), 0, text_.size()), 1, character);
  return GetLength();
}

int CString::Insert(int index, LPCWSTR text) {
  if (text) text_.insert(std::clamp<size_t>(std::max(index, 0), 0, text_.size()), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  // An index outside the string deletes nothing. A count that runs past the end is cut by erase.
  if (index >= 0 && index < GetLength() && count > 0) text_.erase(index, count);
  return GetLength();
}

CString& CString::TrimLeft() {
  size_t start = 0;
  while (start < text_.size() && IsSpace(text_[start])) ++start;
  text_.erase(0, start);
  return *this;
}

CString& CString::TrimRight() {
  size_t end = text_.size();
  while (end > 0 && IsSpace(text_[end - 1])) --end;
  text_.resize(end);
  return *this;
}

CString& CString::TrimLeft(LPCWSTR characters) {
  if (!characters) return *this;
  size_t start = text_.find_first_not_of(characters);
  // npos means that every character is in the set, or the string is empty, so all of it goes.
  text_.erase(0, start == std::wstring::npos ? text_.size() : start);
  return *this;
}

CString& CString::TrimRight(LPCWSTR characters) {
  if (!characters) return *this;
  size_t last = text_.find_last_not_of(characters);
  text_.resize(last == std::wstring::npos ? 0 : last + 1);
  return *this;
}

CString& CString::TrimLeft(wchar_t character) {
  // The zero ends the one-character set. Trimming the null character itself therefore passes an
  // empty set and removes nothing.
  const wchar_t set[2] = {character, 0};
  return TrimLeft(set);
}

CString& CString::TrimRight(wchar_t character) {
  const wchar_t set[2] = {character, 0};
  return TrimRight(set);
}

// The right end is cut first, so the left trim has fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t character) { return TrimRight(character).TrimLeft(character); }
CString& CString::Trim(LPCWSTR characters) { return TrimRight(characters).TrimLeft(characters); }

// Returns the next non-empty token and moves start past it; runs of delimiters count as one. With
// "a,b" and ",", start goes 0, 2, 4 as "a" and "b" come out, and the next call sets it to -1.
// Callers should test start, not the token, for the end.
CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  if (start < 0 || !delimiters) {
    start = -1;
    return CString();
  }
  size_t first = text_.find_first_not_of(delimiters, start);
  if (first == std::wstring::npos) {
    start = -1;
    return CString();
  }
  size_t end = text_.find_first_of(delimiters, first);
  if (end == std::wstring::npos) end = text_.size();
  // A token that reaches the end leaves start at length + 1, not -1, so the last token can be told
  // from the end of the search.
  start = static_cast<int>(std::min(end + 1, text_.size() + 1));
  return CString(text_.substr(first, end - first));
}

CString CString::SpanIncluding(LPCWSTR characters) const {
  // npos makes substr return the whole string. A null set matches nothing here, while
  // SpanExcluding treats null as excluding nothing and returns everything.
  size_t end = characters ? text_.find_first_not_of(characters) : 0;
  return CString(text_.substr(0, end));
}

CString CString::SpanExcluding(LPCWSTR characters) const {
  size_t end = characters ? text_.find_first_of(characters) : std::wstring::npos;
  return CString(text_.substr(0, end));
}

void CString::FormatV(LPCWSTR format, va_list arguments) { text_ = FormatWideV(format, arguments); }

void CString::Format(LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatV(format, arguments);
  // FormatV doesn't end the list, so the function that started it must.
  va_end(arguments);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  text_ += FormatWideV(format, arguments);
  va_end(arguments);
}

// Sign reduces the result of compare, whose size is unspecified, to -1, 0 or 1. Null compares as
// an empty string.
int CString::Compare(LPCWSTR text) const { return Sign(text_.compare(text ? text : L"")); }

int CString::CompareNoCase(LPCWSTR text) const {
  std::wstring_view other(text ? text : L"");
  for (size_t i = 0; i < text_.size() && i < other.size(); ++i) {
    wchar_t a = LowerAscii(text_[i]), b = LowerAscii(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // One string is a prefix of the other at this point, so the shorter sorts first.
  return Sign(static_cast<int>(text_.size()) - static_cast<int>(other.size()));
}

// Grows the string to at least minimumLength, filled with nulls, and never shrinks it. The pointer
// holds only until the next call that resizes text_.
LPWSTR CString::GetBuffer(int minimumLength) {
  if (minimumLength > GetLength()) text_.resize(minimumLength);
  return text_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  text_.resize(std::max(length, 0));
  return text_.data();
}

// A negative length cuts at the first null: after GetBuffer(10) and writing "hello" with its
// terminator, the length drops from 10 to 5. Other lengths are capped at the current size, so this
// can't grow the string.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    text_.resize(std::wcslen(text_.c_str()));
  else
    text_.resize(std::min<size_t>(newLength, text_.size()));
}

CString operator+(const CString& left, const CString& right) { return CString(left.str() + right.str()); }
CString operator+(const CString& left, LPCWSTR right) { return CString(left.str() + (right ? right : L"")); }
CString operator+(LPCWSTR left, const CString& right) { return CString((left ? left : L"") + right.str()); }
CString operator+(const CString& left, wchar_t right) { return CString(left.str() + right); }
CString operator+(wchar_t left, const CString& right) { return CString(left + right.str()); }
bool operator==(const CString& left, const CString& right) { return left.str() == right.str(); }
// Goes through Compare, so a null pointer equals an empty string.
bool operator==(const CString& left, LPCWSTR right) { return left.Compare(right) == 0; }
bool operator==(LPCWSTR left, const CString& right) { return right.Compare(left) == 0; }
bool operator!=(const CString& left, const CString& right) { return !(left == right); }
bool operator!=(const CString& left, LPCWSTR right) { return !(left == right); }
bool operator!=(LPCWSTR left, const CString& right) { return !(left == right); }
bool operator<(const CString& left, const CString& right) { return left.str() < right.str(); }
bool operator>(const CString& left, const CString& right) { return right < left; }
