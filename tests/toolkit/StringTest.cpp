/*
 * Checks formatting, slicing, searching and editing of the toolkit's string. The second test works
 * on one path that MakeLower and Replace change in place, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "DuiLib/DuiString.h"

using DuiLib::CDuiString;

TEST(DuiString, FormatTakesWideTextForPercentS) {
  CDuiString text;
  text.Format(L"%s=%d%%, %c, %-4s|", L"中文", 42, L'x', L"ab");
  EXPECT_EQ(text, L"中文=42%, x, ab  |");
  // In this wide format both %hs and %S take narrow text.
  text.Format(L"%hs and %S", "narrow", "also narrow");
  EXPECT_EQ(text, L"narrow and also narrow");
}

TEST(DuiString, PiecesAndSearches) {
  CDuiString path(L"C:/skins/Main.PNG");
  EXPECT_EQ(path.Left(2), L"C:");
  EXPECT_EQ(path.Right(3), L"PNG");
  EXPECT_EQ(path.Mid(3, 5), L"skins");
  EXPECT_EQ(path.Mid(100), L"");
  EXPECT_EQ(path.Left(-1), L"");
  EXPECT_EQ(path.Right(100), path);
  EXPECT_EQ(path.Find(L'/'), 2);
  // The index counts from the string's start, not from the offset 3.
  EXPECT_EQ(path.Find(L'/', 3), 8);
  EXPECT_EQ(path.Find(L"skins"), 3);
  EXPECT_EQ(path.Find(L"none"), -1);
  EXPECT_EQ(path.ReverseFind(L'/'), 8);
  EXPECT_EQ(path.Find(L'/', 99), -1);
  path.MakeLower();
  EXPECT_EQ(path, L"c:/skins/main.png");
  // Returns the number of replacements; each slash becomes two backslashes.
  EXPECT_EQ(path.Replace(L"/", L"\\\\"), 2);
  EXPECT_EQ(path, L"c:\\\\skins\\\\main.png");
  // An empty search text matches nothing.
  EXPECT_EQ(path.Replace(L"", L"x"), 0);
  EXPECT_TRUE(CDuiString().IsEmpty());
  EXPECT_EQ(CDuiString(L"abc").GetLength(), 3);
  EXPECT_EQ(CDuiString(L"Abc").CompareNoCase(L"aBC"), 0);
}
