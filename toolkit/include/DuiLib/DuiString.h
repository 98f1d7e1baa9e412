// The toolkit's wide string: the text type of every control, attribute and
// notification. Wide text is UTF-32 here (wchar_t is 32-bit on Linux).
#pragma once

#include <string>

namespace DuiLib {

// Wraps a std::wstring so that text passes freely between toolkit objects and plain wide pointers.
// Constructors, assignments and appends take either form, and the conversion operator hands the
// text back as a pointer without copying. The inline members accept a null pointer and treat it as
// no text. Each object owns its characters, so a copy can change without touching the source.
class CDuiString {
 public:
  CDuiString() = default;
  CDuiString(const wchar_t* text) : m_text(text ? text : L"") {}
  CDuiString(const wchar_t* text, int length);
  CDuiString(wchar_t ch) : m_text(1, ch) {}
  CDuiString(const std::wstring& text) : m_text(text) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  wchar_t GetAt(int index) const;
  void SetAt(int index, wchar_t ch);
  const wchar_t* GetData() const { return m_text.c_str(); }
  // The pointer leads into this object's own buffer. It goes stale when the text changes or the
  // object dies, so do not keep one taken from a temporary such as the result of operator+.
  operator const wchar_t*() const { return m_text.c_str(); }
  const std::wstring& str() const { return m_text; }

  // A null pointer leaves the text as it is, whereas assigning one empties it: "ab" stays "ab"
  // here but becomes "" through operator=.
  void Append(const wchar_t* text) { if (text) m_text += text; }
  void Assign(const wchar_t* text, int length = -1);

  CDuiString& operator=(const wchar_t* text) { m_text = text ? text : L""; return *this; }
  CDuiString& operator=(wchar_t ch) { m_text.assign(1, ch); return *this; }
  CDuiString& operator+=(const wchar_t* text) { Append(text); return *this; }
  // Appends by stored length, so a zero character inside the text survives; the pointer overload
  // stops at the first one.
  CDuiString& operator+=(const CDuiString& text) { m_text += text.m_text; return *this; }
  CDuiString& operator+=(wchar_t ch) { m_text += ch; return *this; }
  CDuiString operator+(const wchar_t* text) const { CDuiString r(*this); r += text; return r; }
  CDuiString operator+(const CDuiString& text) const { CDuiString r(*this); r += text; return r; }
  friend CDuiString operator+(const wchar_t* left, const CDuiString& right) {
    return CDuiString(left) + right;
  }

  bool operator==(const wchar_t* text) const { return m_text == (text ? text : L""); }
  bool operator==(const CDuiString& text) const { return m_text == text.m_text; }
  bool operator!=(const wchar_t* text) const { return !(*this == text); }
  bool operator!=(const CDuiString& text) const { return !(*this == text); }
  // Case-sensitive order by character value; as std::map keys, "Name" and "name" are two entries.
  bool operator<(const CDuiString& text) const { return m_text < text.m_text; }
  int Compare(const wchar_t* text) const;
  int CompareNoCase(const wchar_t* text) const;

  void MakeUpper();
  void MakeLower();
  CDuiString Left(int length) const;
  CDuiString Mid(int position, int length = -1) const;
  CDuiString Right(int length) const;
  // Positions are character indexes; -1 when not found.
  int Find(wchar_t ch, int position = 0) const;
  int Find(const wchar_t* text, int position = 0) const;
  int ReverseFind(wchar_t ch) const;
  int Replace(const wchar_t* from, const wchar_t* to);

  // printf-style formatting with the wide conversions (%s takes wide text).
  int Format(const wchar_t* format, ...);
  int SmallFormat(const wchar_t* format, ...);

 private:
  std::wstring m_text;
};

}  // namespace DuiLib
