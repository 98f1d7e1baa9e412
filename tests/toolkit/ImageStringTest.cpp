/*
 * Table-driven checks of the text forms a skin uses for pictures, colours and rectangles. Each row
 * of the first test pairs an image string with the TDrawInfo that Parse must leave behind, using a
 * fresh object per row so that nothing carries over. The second test calls ParseColor and
 * ParseRect directly and looks at both the result flag and the value written to the output
 * argument.
 */
#include <gtest/gtest.h>

#include "DuiLib/Render.h"

using DuiLib::TDrawInfo;

namespace {

struct ImageCase {
  const wchar_t* text;
  const wchar_t* file;
  // When false, dest is only a filler and the test does not compare it; hasSource does the same
  // for source.
  bool hasDest;
  RECT dest;
  bool hasSource;
  RECT source;
  // Compared for every row, so a string without a corner attribute must leave all four insets at
  // zero.
  RECT corner;
  bool hole;
  // 255 is expected wherever the string gives no fade.
  int fade;
  DWORD mask;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(ImageString, ParsesPlainNamesAndAttributeLists) {
  const RECT none{};
  const ImageCase cases[] = {
      {L"bk.png", L"bk.png", false, none, false, none, none, false, 255, 0},
      {L"common/bk@150.png", L"common/bk@150.png", false, none, false, none, none, false, 255, 0},
      {L"file='ocring.png' dest='110,70,282,216'", L"ocring.png", true, {110, 70, 282, 216}, false, none, none, false, 255, 0},
      {L"file='m.png' corner='3,4,5,6' hole='true'", L"m.png", false, none, false, none, {3, 4, 5, 6}, true, 255, 0},
      {L"file=\"a.png\" source='0,0,10,20' fade='128' mask='#FFFF00FF'", L"a.png", false, none, true, {0, 0, 10, 20}, none,
       false, 128, 0xFFFF00FF},
      {L"  file='x.png'   hole='false' ", L"x.png", false, none, false, none, none, false, 255, 0},
      {L"file='a b.png'", L"a b.png", false, none, false, none, none, false, 255, 0},
      // Names that hold ' or = are file names, not attribute lists.
      {L"odd'name=1.png", L"odd'name=1.png", false, none, false, none, none, false, 255, 0},
      {L"a=b.png", L"a=b.png", false, none, false, none, none, false, 255, 0},
      {L"it's.png", L"it's.png", false, none, false, none, none, false, 255, 0},
      // A list that cannot be read whole is taken for a name and then simply not found.
      {L"file='a.png' dest='1,2'", L"file='a.png' dest='1,2'", false, none, false, none, none, false, 255, 0},
      {L"file='a.png' sparkle='yes'", L"file='a.png' sparkle='yes'", false, none, false, none, none, false, 255, 0},
      {L"file='a.png' fade='300'", L"file='a.png' fade='300'", false, none, false, none, none, false, 255, 0},
      {L"dest='1,2,3,4'", L"dest='1,2,3,4'", false, none, false, none, none, false, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "image string: " << c.text);
    TDrawInfo info;
    info.Parse(c.text);
    // This holds even for the rows whose attribute list is rejected: they fall back to a plain
    // name, with the defaults in the other compared fields.
    EXPECT_TRUE(info.bValid);
    EXPECT_EQ(info.sImageName, c.file);
    EXPECT_EQ(info.bHasDest, c.hasDest);
    if (c.hasDest) {
      EXPECT_TRUE(SameRect(info.rcDest, c.dest));
    }
    EXPECT_EQ(info.bHasSource, c.hasSource);
    if (c.hasSource) {
      EXPECT_TRUE(SameRect(info.rcSource, c.source));
    }
    EXPECT_TRUE(SameRect(info.rcCorner, c.corner));
    EXPECT_EQ(info.bHole, c.hole);
    EXPECT_EQ(info.uFade, c.fade);
    EXPECT_EQ(info.dwMask, c.mask);
  }
  TDrawInfo empty;
  empty.Parse(L"");
  // An empty string is the one input here that must come out invalid.
  EXPECT_FALSE(empty.bValid);
}

TEST(ImageString, ColoursAndRectangles) {
  DWORD color = 0;
  EXPECT_TRUE(DuiLib::ParseColor(L"#FF347AEB", color));
  EXPECT_EQ(color, 0xFF347AEBu);
  // Six digits carry no alpha, so FF is filled in: 347AEB becomes FF347AEB.
  EXPECT_TRUE(DuiLib::ParseColor(L"#347AEB", color));
  EXPECT_EQ(color, 0xFF347AEBu);
  // The 0x prefix is accepted as well as #, and eight digits keep their own alpha, here 50.
  EXPECT_TRUE(DuiLib::ParseColor(L"0x50450000", color));
  EXPECT_EQ(color, 0x50450000u);
  EXPECT_FALSE(DuiLib::ParseColor(L"#12G4", color));
  EXPECT_FALSE(DuiLib::ParseColor(L"", color));
  RECT rc;
  // Blanks around the numbers and a minus sign are accepted.
  EXPECT_TRUE(DuiLib::ParseRect(L"1, 2 ,3,-4", rc));
  EXPECT_EQ(rc.bottom, -4);
  // Exactly four numbers are required, so both three and five are refused.
  EXPECT_FALSE(DuiLib::ParseRect(L"1,2,3", rc));
  EXPECT_FALSE(DuiLib::ParseRect(L"1,2,3,4,5", rc));
}
