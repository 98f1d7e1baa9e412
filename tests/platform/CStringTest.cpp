/*
 * Pins down how CString slices, searches, edits in place and lends out its buffer. The edit checks
 * form a chain in which each step starts from the text the previous one left, so changing one step
 * can shift the later expectations. Out-of-range counts and positions give a clamped or empty
 * result, or -1 from a search.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "platform/cstring.h"

namespace {

TEST(CString, SlicesAndSearchesClampLikeMfc) {
  CString path(L"C:\\dir\\name.ext");
  EXPECT_EQ(path.GetLength(), 15);
  EXPECT_EQ(path.ReverseFind(L'\\'), 6);
  EXPECT_EQ(path.Left(path.ReverseFind(L'\\')), L"C:\\dir");
  EXPECT_EQ(path.Mid(path.ReverseFind(L'\\') + 1), L"name.ext");
  EXPECT_EQ(path.Right(3), L"ext");
  EXPECT_EQ(path.Right(99), path);
  EXPECT_EQ(path.Left(-1), L"");
  EXPECT_EQ(path.Mid(20), L"");
  EXPECT_EQ(path.Mid(3, 100), L"dir\\name.ext");
  EXPECT_EQ(path.Find(L"dir"), 3);
  EXPECT_EQ(path.Find(L'x', 13), 13);
  EXPECT_EQ(path.Find(L"none"), -1);
  EXPECT_EQ(path.Find(L'd', 99), -1);
  EXPECT_EQ(path.FindOneOf(L".:"), 1);
  EXPECT_EQ(CString("\xD6\xD0"), L"\u4E2D") << "narrow text is ANSI";
}

TEST(CString, EditsInPlace) {
  CString text(L"  Hello, World  ");
  text.Trim();
  EXPECT_EQ(text, L"Hello, World");
  EXPECT_EQ(text.Replace(L"o", L"00"), 2);
  EXPECT_EQ(text, L"Hell00, W00rld");
  EXPECT_EQ(text.Replace(L'0', L'o'), 4);
  text.MakeUpper();
  EXPECT_EQ(text, L"HELLOO, WOORLD");
  EXPECT_EQ(text.CompareNoCase(L"hellOO, woorld"), 0);
  EXPECT_LT(text.Compare(L"Z"), 0);
  text.MakeLower();
  text.TrimRight(L"dl");
  EXPECT_EQ(text, L"helloo, woor");
  // Removing four letters leaves "hell, wr"; the insert puts one character in front, and deleting
  // three from index 1 then takes out "hel".
  EXPECT_EQ(text.Remove(L'o'), 4);
  text.Insert(0, L"<");
  text.Delete(1, 3);
  EXPECT_EQ(text, L"<l, wr");

  CString formatted;
  formatted.Format(L"%s %d", L"count", 3);
  formatted.AppendFormat(L" %S", "more");
  EXPECT_EQ(formatted, L"count 3 more");
  EXPECT_EQ(L"a" + CString(L"b") + L'c', L"abc");

  int position = 0;
  CString list(L";a;;bc;");
  // position carries the scan from call to call; empty pieces between delimiters are skipped, and
  // -1 marks the end.
  EXPECT_EQ(list.Tokenize(L";", position), L"a");
  EXPECT_EQ(list.Tokenize(L";", position), L"bc");
  EXPECT_EQ(list.Tokenize(L";", position), L"");
  EXPECT_EQ(position, -1);
}

TEST(CString, BufferRoundTrip) {
  CString text(L"ab");
  wchar_t* buffer = text.GetBuffer(260);
  std::wcscpy(buffer, L"written through the buffer");
  // Without an argument ReleaseBuffer takes the length up to the first null, so it has to follow
  // direct writes before the text is used again.
  text.ReleaseBuffer();
  EXPECT_EQ(text, L"written through the buffer");
  buffer = text.GetBuffer();
  buffer[3] = L'\0';
  text.ReleaseBuffer();
  EXPECT_EQ(text, L"wri");
  text.GetBufferSetLength(2);
  text.ReleaseBuffer(1);
  EXPECT_EQ(text, L"w");
  const wchar_t* view = text;
  EXPECT_STREQ(view, L"w");
}

}  // namespace
