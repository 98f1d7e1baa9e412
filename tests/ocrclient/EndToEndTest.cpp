// The whole road with nothing faked: a picture with known lines, scribon in a program
// folder of its own, the real webreq.so, and zrocr-services recognising with Tesseract.
#include "ScribonHarness.h"
#include "TextPicture.h"

#include <gtest/gtest.h>

using namespace scribon_test;

namespace {

const std::vector<std::string> kLines = {"Invoice number 20261217", "识别中文和英文的文字", "Total amount 486.50"};

bool Contains(const std::vector<ProbeBlock>& blocks, const std::string& gbkText) {
  for (const auto& block : blocks)
    if (block.text.find(gbkText) != std::string::npos) return true;
  return false;
}

TEST(EndToEnd, GeneralTextReturnsTheLinesWithBoxesInsideThePicture) {
  ScratchFolder scratch;
  auto picture = zrocr_pictures::WriteTextPng(kLines, 30, scratch / "page.png");
  ServicesProcess server;
  ProgramFolder program(SettingsFor(server));

  for (const char* call : {"GetText_BD", "GetText_JK"}) {
    SCOPED_TRACE(call);
    ProbeCall result = program.RunOne(scratch / "page.png", call);
    ASSERT_EQ(result.code, 0);
    EXPECT_TRUE(result.sentinelKept);
    ASSERT_EQ(result.blocks.size(), kLines.size());
    for (const auto& line : kLines) EXPECT_TRUE(Contains(result.blocks, Gbk(line))) << line;
    for (const auto& block : result.blocks) {
      EXPECT_GE(block.left, 0);
      EXPECT_GE(block.top, 0);
      EXPECT_LT(block.left, block.right);
      EXPECT_LT(block.top, block.bottom);
      EXPECT_LE(block.right, picture.width);
      EXPECT_LE(block.bottom, picture.height);
    }
    // Each box lies on its drawn line.
    for (size_t i = 0; i < kLines.size(); ++i) {
      int middle = (result.blocks[i].top + result.blocks[i].bottom) / 2;
      EXPECT_GT(middle, picture.lines[i].top);
      EXPECT_LT(middle, picture.lines[i].bottom);
    }
  }
  EXPECT_TRUE(program.TempFilesLeft().empty());
}

// The signature covers the bytes that are sent, so a picture whose name has no form in
// the ANSI code page is signed as well as any other, and the service accepts it.
TEST(EndToEnd, PictureNamesOutsideTheAnsiCodePage) {
  ScratchFolder scratch;
  ServicesProcess server;
  ProgramFolder program(SettingsFor(server));
  for (const char* name : {"图片 1.png", "Ärger-😀.png"}) {
    SCOPED_TRACE(name);
    std::string picture = scratch / name;
    zrocr_pictures::WriteTextPng({"Named 7"}, 30, picture);
    ProbeCall result = program.RunOne(picture, "GetText_BD");
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].text, "Named 7");
  }
}

}  // namespace
