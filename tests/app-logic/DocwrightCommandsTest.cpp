/*
 * Pins down the exact command lines built for Docwright, and the helpers behind them: width
 * factors, row heights, text encoding, page names, the length limit and path checks. Most tests
 * compare with literal strings, so a changed space, quote or rounding shows up as a failure. The
 * splitter is instead held against Docwright's own.
 */
#include <gtest/gtest.h>

#include "Arguments.h"
#include "RecognisedBlocks.h"
#include "platform/codepage.h"
#include "platform/osversion.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/PageFileName.h"

// The widths sit on both sides of each band's edge. Up to 1633 the divisor is the band's upper
// edge plus 50, so 794 gives 794/844 and 795 gives 795/1173. Beyond that the numerator stays at
// 1633 and the divisor is the width plus 50: 2000 gives 1633/2050.
TEST(DocwrightCommands, WidthFactorAtEachBand) {
  struct Case {
    int width;
    double factor;
  };
  const Case cases[] = {{1, 1 / 844.0},       {794, 794 / 844.0},   {795, 795 / 1173.0},  {1000, 1000 / 1173.0},
                        {1123, 1123 / 1173.0}, {1124, 1124 / 1683.0}, {1633, 1633 / 1683.0}, {1634, 1633 / 1684.0},
                        {2000, 1633 / 2050.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetWidth_Multiple(c.width), c.factor) << c.width;
}

TEST(DocwrightCommands, RowHeightIsMeanLessDeviation) {
  EXPECT_EQ(GetHeight_Row({10, 10, 10}), 10);
  // Mean 10 less the population deviation 2. A sample deviation, about 2.83, would give 7 instead.
  EXPECT_EQ(GetHeight_Row({8, 12}), 8);
  EXPECT_EQ(GetHeight_Row({1, 2, 3, 4}), 1);  // 2.5 - 1.118
  EXPECT_EQ(GetHeight_Row({}), 0);
}

TEST(DocwrightCommands, BlockTextDropsLineBreaksAndEscapesQuotes) {
  EXPECT_EQ(EncodeBlockText("a\"b\r\n"), L"YVwiYg==");  // a \ " b
  EXPECT_EQ(EncodeBlockText(WideToAnsi(L"中文")), L"5Lit5paH");  // the UTF-8 bytes, not GBK
  EXPECT_EQ(EncodeBlockText("\n"), L"");
}

TEST(DocwrightCommands, PageLineCarriesScaledBoxesAndQuotedOutput) {
  const std::vector<tagScShape> blocks = {Block("a", 100, 50, 300, 80), Block("", 0, 100, 10, 110)};
  // Width 1000 gives the factor 1000/1173, and coordinates round to the nearest whole number: 300
  // becomes 255.75, so 256, and 50 becomes 42.6, so 43. The second block's empty text still takes
  // its place, which is why two spaces stand before its box.
  TextCommandLines lines = BuildTextCommandLines(blocks, 1000, L"/my docs/a.docx");
  // Heights 25 and 9: mean 17, deviation 8.
  EXPECT_EQ(lines.keepLayout, L"TextPB \"/my docs/a.docx\" 1000 9 YQ== 85 43 256 68  0 85 9 94");
  EXPECT_EQ(lines.editable, L"TextBJ \"/my docs/a.docx\" 1000 9 YQ== 85 43 256 68  0 85 9 94");
}

TEST(DocwrightCommands, UnknownWidthScalesBoxesForTheWidthOnTheHead) {
  // With width 0 the head says 500, and the factor must come from that same 500: 844 becomes 500
  // and 1688 becomes 1000. A lone block has no deviation, so the row height is simply its scaled
  // height.
  TextCommandLines lines = BuildTextCommandLines({Block("a", 844, 0, 1688, 10)}, 0, L"/o/a.docx");
  const double s = 500 / 844.0;
  EXPECT_EQ(lines.editable, L"TextBJ /o/a.docx 500 " + std::to_wstring(ScaleCoordinate(10, s)) + L" YQ== " +
                                std::to_wstring(ScaleCoordinate(844, s)) + L" 0 " +
                                std::to_wstring(ScaleCoordinate(1688, s)) + L" " +
                                std::to_wstring(ScaleCoordinate(10, s)));
  // Without blocks the line is only its head, with row height 0.
  EXPECT_EQ(BuildTextCommandLines({}, 794, L"/o/a.docx").keepLayout, L"TextPB /o/a.docx 794 0");
}

TEST(DocwrightCommands, JoinAndResaveLines) {
  struct Case {
    std::wstring line;
    const wchar_t* expected;
  };
  // Only paths with spaces get quotes. The last argument picks AddWordPB or AddWordBJ, and the
  // unknown format 4711 falls back to .docx.
  const Case cases[] = {
      {BuildAddWordLine(L"/o/my doc", L"/t/p_", 0, 3), L"AddWord \"/o/my doc\" /t/p_ 0 3 .docx"},
      {BuildAddWordLayoutLine(L"/o/a.doc", L"/t/p_", 2, 5, OUT_DOC, false), L"AddWordBJ /o/a.doc /t/p_ 2 5 .doc"},
      {BuildAddWordLayoutLine(L"/o/a.docx", L"/t/p_", 0, 1, OUT_DOCX, true),
       L"AddWordPB /o/a.docx /t/p_ 0 1 .docx"},
      {BuildAddWordLayoutLine(L"/o/a.docx", L"/t q/p_", 0, 1, 4711, false),
       L"AddWordBJ /o/a.docx \"/t q/p_\" 0 1 .docx"},
      {BuildPdfOutSaveLine(L"/in/a b.pdf", L"/c/x.pdf", L"ZROCR"), L"pdfOutSave \"/in/a b.pdf\" /c/x.pdf ZROCR"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(DocwrightCommands, PageNamesHaveAtLeastThreeDigits) {
  EXPECT_EQ(PageFileName(L"/t/p_", 7, L".txt"), L"/t/p_007.txt");
  EXPECT_EQ(PageFileName(L"/t/p_", 42, L".docx"), L"/t/p_042.docx");
  // Three digits are a minimum width; longer numbers are never cut.
  EXPECT_EQ(PageFileName(L"/t/p_", 1000, L".txt"), L"/t/p_1000.txt");
  EXPECT_EQ(PageFileName(L"p", 1234, L".png"), L"p1234.png");
}

// The limit is asked for again after each version change, so an implementation that cached its
// first answer would fail here.
TEST(DocwrightCommands, LineLimitFollowsTheSystemVersion) {
  SetReportedVersionForTesting(5, 1);
  EXPECT_EQ(DocwrightLineLimit(), 1024);
  SetReportedVersionForTesting(6, 1);
  EXPECT_EQ(DocwrightLineLimit(), 30720);
  SetReportedVersionForTesting(0, 0);
  EXPECT_EQ(DocwrightLineLimit(), 30720);
}

// The vector ZROCR starts Docwright with must be the tokens Docwright itself
// reads from the same line.
TEST(DocwrightCommands, SplitAgreesWithDocwright) {
  // These cover quoted and non-ASCII paths, runs of spaces, a trailing space, text glued to a
  // closing quote and a quote left open. No tokens are spelled out, so a change to either
  // splitter's rules must be made in both.
  const wchar_t* lines[] = {
      L"TextPB \"/my docs/a.docx\" 1000 9 YQ== 85 43 256 68  0 85 9 94",
      L"TextBJ_ini \"/tmp/x y/中文_.ini\"",
      L"AddWord \"/o/my doc\" \"/t q/p_\" 0 3 .docx",
      L"pdfOutSave /a.pdf /b.pdf ZROCR ",
      L"TextPB /o/a.docx 500 0   1 2 3 4",
      L"x \"glued\"tail y",
      L"\"unclosed quote",
  };
  for (const wchar_t* line : lines) {
    std::vector<std::string> ours;
    for (const std::wstring& token : SplitDocwrightLine(line)) ours.push_back(WideToUtf8(token));
    EXPECT_EQ(ours, docwright::SplitCommandLine(WideToUtf8(line))) << WideToUtf8(line);
  }
}

TEST(DocwrightCommands, PathsThatWouldChangeTheLineAreNotSafe) {
  // Spaces and Han characters pass, because the line builders quote a path that holds spaces.
  EXPECT_TRUE(IsCommandLineSafePath(L"/my docs/中文 a.docx"));
  for (const wchar_t* path : {L"", L"/a\"b.docx", L"/a\nb.docx", L"/a\rb", L"/a\tb"})
    EXPECT_FALSE(IsCommandLineSafePath(path)) << WideToUtf8(path);
}
