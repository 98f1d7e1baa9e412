// The batch and card lists as a person sees them: the main window on a private
// X server, real recognition through a zrocr-services process, rows with
// their progress and "失败", and a screenshot of each page.
#include <gtest/gtest.h>

#include <filesystem>

#include <json/json.h>

#include "PdfFixtures.h"
#include "ProbeRun.h"
#include "ScribonHarness.h"
#include "TextPicture.h"
#include "XvfbSession.h"

namespace fs = std::filesystem;
using namespace scribon_test;

namespace {

std::string Screenshot(const char* name) { return std::string(ZROCR_TEST_BINARY_DIR) + "/" + name; }

}  // namespace

TEST(ListRowsOnScreen, MergedBatchShowsEachPictureOnceWithItsResult) {
  xvfb::Session session;
  ASSERT_TRUE(session.ok());
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, scratch / "first.png");
  WriteFile(scratch / "broken.png", "not a picture at all");
  zrocr_pictures::WriteTextPng({std::string(40, ' ')}, 36, scratch / "blank.png");  // white, nothing to read
  zrocr_pictures::WriteTextPng({"Receipt 4096"}, 36, scratch / "third.png");
  ServicesProcess server;
  const std::string shot = Screenshot("main-window-batch.png");
  const ProbeResult result = RunProbe(server,
                                      {"batch", shot, ZROCR_TEST_FIXTURES "/screenshot.py", scratch / "first.png",
                                       scratch / "broken.png", scratch / "blank.png", scratch / "third.png"},
                                      program, true);

  EXPECT_EQ(result.facts.at("rows"), "4");  // the picture offered twice has one row
  EXPECT_EQ(result.facts.at("mergeshown"), "11");
  EXPECT_EQ(result.facts.at("ended"), "1");
  // The broken picture's row and the blank one's say why they failed.
  EXPECT_EQ(result.rows, (std::vector<std::string>{"0 100%", "1 图片无法读取", "2 没有文字", "3 100%"}));
  EXPECT_EQ(ReadFile(program / "main.ini").find("blank.png"), std::string::npos) << "no record of a picture without text";
  EXPECT_EQ(result.facts.at("selected"), "3");  // the last picture recognised, whose text shows
  EXPECT_EQ(result.facts.at("agrees"), "1");
  // One document named after the first picture, on every row, UTF-8.
  EXPECT_EQ(result.facts.at("output"), scratch / "first.txt");
  const std::string merged = ReadFile(scratch / "first.txt");
  EXPECT_LT(merged.find("Invoice 2048"), merged.find("Receipt 4096"));
  EXPECT_FALSE(fs::exists(scratch / "third.txt"));
  EXPECT_EQ(result.facts.at("text"), "Invoice 2048");
  EXPECT_EQ(result.facts.at("usage"), "2");
  EXPECT_EQ(result.facts.at("screenshot"), "0");
  EXPECT_GT(fs::file_size(shot), 10000u);
  // A second run starts with every row waiting, the failed ones too.
  EXPECT_EQ(result.facts.at("again"), "0%|0%|0%|0%");
  EXPECT_EQ(result.facts.at("leftover"), "none");
  EXPECT_EQ(result.facts.at("endedagain"), "1");
}

TEST(ListRowsOnScreen, CardRowsShowProgressAndTheSelectedCard) {
  xvfb::Session session;
  ASSERT_TRUE(session.ok());
  ScratchFolder scratch, program, data;
  zrocr_pictures::WriteTextPng({"6222 0000 1111 2222"}, 36, scratch / "card one.png");
  zrocr_pictures::WriteTextPng({"6222 0000 3333 4444"}, 36, scratch / "card two.png");
  // The service knows the two cards by their bytes.
  fs::create_directory(data / "ocr");
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;
  for (const char* number : {"6222 0000 1111 2222", "6222 0000 3333 4444"}) {
    Json::Value fields;
    fields["bank_card_number"] = number;
    fields["bank_name"] = "招商银行";
    fields["bank_card_type"] = 1;
    fields["valid_date"] = "12/30";
    const std::string picture = scratch / (std::string(number) == "6222 0000 1111 2222" ? "card one.png" : "card two.png");
    WriteFile(data / ("ocr/" + Md5Hex(ReadFile(picture)) + ".json"), Json::writeString(writer, fields));
  }
  ServicesProcess server(data.path());
  const std::string shot = Screenshot("main-window-cards.png");
  const ProbeResult result = RunProbe(
      server, {"card", shot, ZROCR_TEST_FIXTURES "/screenshot.py", scratch / "card one.png", scratch / "card two.png"},
      program, true);

  EXPECT_EQ(result.facts.at("rows"), "2");
  // Come from the batch, the card pages offer no merge: cards are never merged.
  EXPECT_EQ(result.facts.at("mergeshown"), "000");
  EXPECT_EQ(result.facts.at("ended"), "1");
  EXPECT_EQ(result.rows, (std::vector<std::string>{"0 100%", "1 100%"}));
  EXPECT_EQ(result.facts.at("selected"), "1");
  EXPECT_EQ(result.facts.at("agrees"), "1");
  EXPECT_EQ(result.facts.at("output"), scratch / "card one.txt");
  EXPECT_EQ(result.facts.at("text"), "银行卡号:6222 0000 1111 2222");
  EXPECT_EQ(result.facts.at("usage"), "2");
  EXPECT_EQ(result.facts.at("screenshot"), "0");
  EXPECT_TRUE(fs::exists(scratch / "card two.txt"));
  EXPECT_EQ(result.facts.at("kindscreenshot"), "0");
  EXPECT_EQ(result.facts.at("again"), "0%|0%");
  EXPECT_EQ(result.facts.at("leftover"), "none");
  EXPECT_EQ(result.facts.at("endedagain"), "1");
}
