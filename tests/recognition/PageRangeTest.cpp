// The page range a row holds, turned into the renderer's bounds.
#include <gtest/gtest.h>

#include "recognition/PageRange.h"

namespace {

// Checks that a typed range, counted from 1 with both ends included, becomes a first page counted
// from 0 and an end that is not included: "2-3" gives 1 and 3, while the whole document is 0 and
// -1.
TEST(PageRange, TypedRangesBecomeRendererBounds) {
  struct Case {
    const wchar_t* range;
    bool accepted;
    int first, last;
  };
  const Case cases[] = {
      {L"全部", true, 0, -1},   {L"2-3", true, 1, 3},   {L"0-2", true, 0, 2},  {L"3-2", true, 2, 3},
      {L"3-3", true, 2, 3},    {L" 2-9", true, 1, 9},  {L"2-9x", true, 1, 9}, {L"a-2", true, 0, 2},
      {L"23", false, 0, 0},    {L"4-2", false, 0, 0},  {L"1-0", false, 0, 0}, {L"-", false, 0, 0},
      {L"", false, 0, 0},      {L"1-2-3", true, 0, 3},
  };
  for (const Case& c : cases) {
    // No case expects -7, so an accepted range that leaves a bound unset is noticed.
    int first = -7, last = -7;
    EXPECT_EQ(ParsePageRange(c.range, first, last), c.accepted) << c.range;
    if (c.accepted) {
      EXPECT_EQ((std::pair{first, last}), (std::pair{c.first, c.last})) << c.range;
    }
  }
}

TEST(PageRange, CacheSuffix) {
  // Text has one suffix here, while the two document types get different numbers.
  EXPECT_EQ(WholeDocumentSuffix(1001, true), L"_3.txt");
  EXPECT_EQ(WholeDocumentSuffix(1002, true), L"_1.docx");
  EXPECT_EQ(WholeDocumentSuffix(1003, false), L"_2.docx");
}

}  // namespace
