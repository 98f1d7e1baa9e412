// The single-image road end to end: a picture of known text, the main window's
// worker, scribon over the real webreq.so, and a real zrocr-services process.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <iconv.h>
#include <unistd.h>

#include "PdfFixtures.h"
#include "ProbeRun.h"
#include "ScribonHarness.h"
#include "TextPicture.h"

namespace fs = std::filesystem;
using namespace scribon_test;

TEST(SingleImageRoad, PictureIsRecognisedShownAndWrittenAsAnsiText) {
  // Two folders keep the user's side apart from the program's: the picture and its output lie in
  // scratch, main.ini in program.
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048", "识别文字"}, 36, scratch / "page.png");
  ServicesProcess server;
  const ProbeResult result = RunProbe(server, {scratch / "page.png", "txt"}, program);

  EXPECT_EQ(result.facts.at("page"), "5");
  EXPECT_EQ(result.facts.at("ended"), "1");
  EXPECT_EQ(result.facts.at("usage"), "1");
  EXPECT_EQ(result.facts.at("shown"), "1");
  EXPECT_EQ(result.facts.at("resultwindow"), "1");
  EXPECT_EQ(result.facts.at("busy"), "0");
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_NE(result.facts.at("text").find("Invoice 2048"), std::string::npos);
  EXPECT_EQ(result.facts.at("blocksagain"), "1");

  // Beside the picture, in the ANSI code page, every line ended by CR LF.
  const std::string written = ReadFile(scratch / "page.txt");
  EXPECT_NE(written.find("Invoice 2048\r\n"), std::string::npos);
  // The literal is UTF-8, so Gbk has to convert it before it can match the file: 12 bytes here, 8
  // bytes there.
  EXPECT_NE(written.find(Gbk("识别文字") + "\r\n"), std::string::npos);

  // The run is in the history of its mode.
  const std::string history = ReadFile(program / "main.ini");
  EXPECT_NE(history.find("[SolaOcr]"), std::string::npos);
  // The search begins at the comma before the picture's path, so the record's first field may hold
  // anything; the output must follow the input directly.
  EXPECT_NE(history.find("," + (scratch / "page.png") + "," + (scratch / "page.txt")), std::string::npos);
}

// The file's bytes as GB18030 reads them, in UTF-8; "refused" when it cannot.
std::string ReadAsGb18030(const std::string& bytes) {
  // Converts in a single iconv call, with a buffer large enough that running out of room cannot be
  // mistaken for bad input.
  iconv_t converter = iconv_open("UTF-8", "GB18030");
  // Twice the input is enough: a two-byte GB18030 character becomes at most three UTF-8 bytes, and
  // a four-byte one at most four.
  std::string utf8(bytes.size() * 2 + 4, '\0');
  char* source = const_cast<char*>(bytes.data());
  char* target = utf8.data();
  size_t sourceLeft = bytes.size(), targetLeft = utf8.size();
  const bool whole = iconv(converter, &source, &sourceLeft, &target, &targetLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  // iconv lowers targetLeft by what it writes. For two Chinese characters, 4 bytes in, the buffer
  // has 12, 6 stay unused and the string is cut to 6.
  utf8.resize(utf8.size() - targetLeft);
  // A sequence cut off at the end also makes iconv fail, so a truncated file gives "refused" and
  // not a shortened text.
  return whole && sourceLeft == 0 ? utf8 : "refused";
}

// Mixes characters GBK can hold with some it cannot, such as the emoji, which takes four bytes in
// GB18030. The canned reply fixes the text exactly, so the result does not depend on how well an
// engine reads a picture.
TEST(SingleImageRoad, TextOutsideGbkIsWrittenInTheOneEncodingThatReadsIt) {
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, scratch / "page.png");
  ServicesProcess server;
  server.SetMode("ocr.reply", "canned");
  server.SetMode("ocr.canned", R"({"code":200,"msg":"success","data":{"words_result":[)"
                               R"({"words":"价格 ¥100 € 😀","location":{"left":10,"top":10,"width":300,"height":30}},)"
                               R"({"words":"识别文字 m²","location":{"left":10,"top":50,"width":300,"height":30}}],)"
                               R"("words_result_num":2}})");
  const ProbeResult result = RunProbe(server, {scratch / "page.png", "txt"}, program);

  EXPECT_EQ(result.facts.at("usage"), "1");
  // Equality over the whole file, not a search: a replaced character, a byte order mark or a
  // missing CR LF after the last line would each fail here.
  EXPECT_EQ(ReadAsGb18030(ReadFile(scratch / "page.txt")), "价格 ¥100 € 😀\r\n识别文字 m²\r\n");
  // GB18030 extends GBK, so the characters both know must have the same bytes in either encoding.
  EXPECT_NE(ReadFile(scratch / "page.txt").find(Gbk("识别文字")), std::string::npos) << "GBK text keeps its bytes";
}

TEST(SingleImageRoad, WordOutputIsWrittenByDocwrightUnderItsLayoutName) {
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, scratch / "page.png");
  ServicesProcess server;
  const ProbeResult result = RunProbe(server, {scratch / "page.png", "docx"}, program);

  EXPECT_EQ(result.facts.at("usage"), "1");
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_NE(result.facts.at("text").find("Invoice 2048"), std::string::npos);
  // Docwright runs on after the worker has handed the page over.
  for (int i = 0; i < 100 && !fs::exists(scratch / "BJ_page.docx"); ++i) usleep(100 * 1000);
  // The wait above gives up after 100 naps of 100 ms, about ten seconds, so a document that never
  // comes fails here instead of hanging the test.
  EXPECT_TRUE(fs::exists(scratch / "BJ_page.docx"));
  EXPECT_NE(ReadFile(program / "main.ini").find("BJ_page.docx"), std::string::npos);
}

// The malformed reply has to end the run in an orderly way: one message, no usage counted, no text
// shown and no file beside the picture.
TEST(SingleImageRoad, ServiceFailureIsReportedAndWritesNothing) {
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, scratch / "page.png");
  ServicesProcess server;
  server.SetMode("ocr.reply", "malformed");
  const ProbeResult result = RunProbe(server, {scratch / "page.png", "txt"}, program);

  EXPECT_EQ(result.facts.at("ended"), "1");
  EXPECT_EQ(result.facts.at("usage"), "0");
  EXPECT_EQ(result.facts.at("shown"), "0");
  // ASSERT and not EXPECT, because the next line reads the first box and must not run on an empty
  // list.
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0], "识别服务的回复无法读取，请稍后重试!");
  EXPECT_FALSE(fs::exists(scratch / "page.txt"));
}

// Unlike the malformed reply, nothing is forced on the service here: the blank picture itself
// leads to the failure, which has a message of its own.
TEST(SingleImageRoad, APictureWithoutTextIsAFailureThatWritesAndRecordsNothing) {
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({std::string(40, ' ')}, 36, scratch / "blank.png");  // white, nothing to read
  ServicesProcess server;
  const ProbeResult result = RunProbe(server, {scratch / "blank.png", "txt"}, program);

  EXPECT_EQ(result.facts.at("ended"), "1");
  EXPECT_EQ(result.facts.at("usage"), "0");
  EXPECT_EQ(result.facts.at("shown"), "0");
  EXPECT_EQ(result.boxes, (std::vector<std::string>{"图片上没有识别到文字，请重新选择图片!"}));
  EXPECT_FALSE(fs::exists(scratch / "blank.txt")) << "an empty file would stand for a result";
  EXPECT_EQ(ReadFile(program / "main.ini").find("SolaOcr"), std::string::npos) << "no history record";
}

// Recognition succeeds and only the saving fails, so the outcome is mixed: no usage is counted and
// one message names the folder, yet the text is still shown.
TEST(SingleImageRoad, UnwritableOutputIsAFailureNotASuccess) {
  ScratchFolder scratch, program;
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, scratch / "page.png");
  // A folder where the text file should go: the file cannot be created.
  fs::create_directory(scratch / "page.txt");
  ServicesProcess server;
  const ProbeResult result = RunProbe(server, {scratch / "page.png", "txt"}, program);

  EXPECT_EQ(result.facts.at("usage"), "0");
  ASSERT_EQ(result.boxes.size(), 1u);
  EXPECT_EQ(result.boxes[0], "文件夹“" + scratch.path() + "”不存在或无法写入，请换一个保存位置!");
  // The text was recognised: it stays on show, to be copied.
  EXPECT_EQ(result.facts.at("shown"), "1");
  EXPECT_EQ(result.facts.at("blocksagain"), "1");
  EXPECT_NE(result.facts.at("text").find("Invoice 2048"), std::string::npos);
  int files = 0;
  // The folder page.txt is not a regular file and is not counted, so page.png alone gives 1; a
  // leftover temporary file would make it 2.
  for (const auto& entry : fs::directory_iterator(scratch.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "nothing but the picture: no part of the output is left behind";
}

// Both pages must end up in the one text file named after the document, and the run is recorded
// under a history section of its own, PdfOcr.
TEST(PdfRoad, WholeDocumentIsRecognisedIntoOneTextBesideThePdf) {
  ScratchFolder scratch, program;
  testing_support::WriteTextPdf(scratch / "two.pdf", 2);
  ServicesProcess server;
  const ProbeResult result = RunProbe(server, {scratch / "two.pdf", "pdf"}, program);

  EXPECT_EQ(result.facts.at("pages"), "2");
  EXPECT_EQ(result.facts.at("ended"), "1");
  EXPECT_EQ(result.facts.at("progress"), "100%");
  // Usage goes by pages and not by runs: this two-page document counts 2, where a single picture
  // counts 1.
  EXPECT_EQ(result.facts.at("usage"), "2");
  EXPECT_EQ(result.facts.at("busy"), "0");
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_EQ(result.facts.at("output"), scratch / "two.txt");
  const std::string written = ReadFile(scratch / "two.txt");
  EXPECT_NE(written.find("page 1"), std::string::npos) << written;
  EXPECT_NE(written.find("page 2"), std::string::npos) << written;
  EXPECT_NE(ReadFile(program / "main.ini").find("[PdfOcr]"), std::string::npos);
}
