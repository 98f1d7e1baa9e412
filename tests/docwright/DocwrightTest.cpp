// Docwright run as a real process on the command lines ZROCR builds.
#include <gtest/gtest.h>
#include <iconv.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include <filesystem>
#include <thread>

#include "DocwrightRun.h"
#include "PageLayout.h"
#include "PdfFixtures.h"

using namespace docwright_test;
using testing_support::CountPdfPages;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// The texts cover characters outside ASCII, an empty text, and the quotes and braces that need
// escaping in the command line or in RTF.
const std::vector<Block> kBlocks = {
    {"第一行 first", 10, 20, 300, 60},
    {"", 10, 80, 100, 110},  // an empty text: its Base64 item is empty
    {"say \"hi\" {x}", 40, 120, 200, 150},
};
// What must be read back: the backslashes Item puts before quotes are gone again, and the empty
// text still holds its place.
const std::vector<std::string> kTexts = {"第一行 first", "", "say \"hi\" {x}"};

// Creates the parent folder and hands the path back unchanged, so a call can wrap the path where
// it is defined.
std::string WithFolder(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  return path;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  iconv_t converter = iconv_open("CP936", "UTF-8");
  // Twice the UTF-8 length is always enough room, since a CP936 character takes at most two bytes
  // and a UTF-8 one at least one.
  std::string input = utf8, output(utf8.size() * 2, '\0');
  char* in = input.data();
  char* out = output.data();
  size_t inLeft = input.size(), outLeft = output.size();
  iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  // iconv counts outLeft down as it writes, so the difference is the number of bytes produced.
  output.resize(output.size() - outLeft);
  return output;
}

class TextCommandForms : public testing::TestWithParam<LineForm> {};

TEST_P(TextCommandForms, KeepLayoutDocxPlacesEachBlockAtItsBox) {
  TempFolder folder;
  std::string output = WithFolder(folder / "out dir/page one.docx");
  auto result = RunDocwright(TextLine("TextPB", output, 794, 30, kBlocks), GetParam());
  ASSERT_EQ(result.exitCode, 0) << result.output;

  // The program puts PB_ before the file name, not before the folder, so the result lies beside
  // the name it was given.
  DocxContent docx = ReadDocx(folder / "out dir/PB_page one.docx");
  EXPECT_EQ(docx.parts, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                  "word/_rels/document.xml.rels", "word/document.xml"}));
  ASSERT_TRUE(docx.wellFormed);
  EXPECT_EQ(docx.texts, kTexts);
  ASSERT_EQ(docx.frames.size(), kBlocks.size());
  // Positions include the page margin, while the width is a plain difference of two edges and must
  // not.
  for (size_t i = 0; i < kBlocks.size(); ++i) {
    EXPECT_EQ(docx.frames[i].x, (kBlocks[i].left + docwright::kMarginUnits) * docwright::kTwipsPerUnit) << i;
    EXPECT_EQ(docx.frames[i].y, (kBlocks[i].top + docwright::kMarginUnits) * docwright::kTwipsPerUnit) << i;
    EXPECT_EQ(docx.frames[i].width, (kBlocks[i].right - kBlocks[i].left) * docwright::kTwipsPerUnit) << i;
  }
  EXPECT_FALSE(fs::exists(output)) << "only the Word output name is written";
}

INSTANTIATE_TEST_SUITE_P(BothLineForms, TextCommandForms,
                         testing::Values(LineForm::WholeLine, LineForm::ArgumentVector),
                         [](const testing::TestParamInfo<LineForm>& info) {
                           // Gives the two runs readable names in the test list instead of the
                           // indexes 0 and 1.
                           return info.param == LineForm::WholeLine ? "WholeLine" : "ArgumentVector";
                         });

TEST(Docwright, EditableDocxFlowsBlocksWithoutFrames) {
  TempFolder folder;
  // TextBJ gets the same blocks as the framed layout but must write them as ordinary paragraphs,
  // in the same order, under a BJ_ name.
  auto result = RunDocwright(TextLine("TextBJ", folder / "a.docx", 1000, 25, kBlocks));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  DocxContent docx = ReadDocx(folder / "BJ_a.docx");
  EXPECT_TRUE(docx.wellFormed);
  EXPECT_EQ(docx.texts, kTexts);
  EXPECT_TRUE(docx.frames.empty());
}

TEST(Docwright, DocxEntriesCarryTheTimeTheyWereWritten) {
  TempFolder folder;
  ASSERT_EQ(RunDocwright(TextLine("TextBJ", folder / "dated.docx", 794, 25, kBlocks)).exitCode, 0);
  unzFile archive = unzOpen64((folder / "BJ_dated.docx").c_str());
  ASSERT_NE(archive, nullptr);
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    ASSERT_EQ(unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    std::tm written{};
    // minizip gives the full year but counts months from 0 as std::tm does, so only the year is
    // shifted.
    written.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    written.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    written.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    written.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    written.tm_min = static_cast<int>(info.tmu_date.tm_min);
    // Zip times are local without a daylight saving flag; -1 lets mktime work it out, where a
    // wrong guess would be an hour off.
    written.tm_isdst = -1;
    EXPECT_GE(info.tmu_date.tm_mday, 1u) << "day 0 is no date";
    // The hour of tolerance covers the seconds, which are not copied, and the time the run took.
    EXPECT_LT(std::abs(std::difftime(std::time(nullptr), std::mktime(&written))), 3600.0);
  }
  unzClose(archive);
}

TEST(Docwright, DocIsRtfWithEscapedTextInOrder) {
  TempFolder folder;
  for (auto [command, prefix] : {std::pair{"TextBJ", "BJ_"}, std::pair{"TextPB", "PB_"}}) {
    auto result = RunDocwright(TextLine(command, folder / "b.doc", 794, 20, kBlocks));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string rtf = ReadFileBytes(folder / (std::string(prefix) + "b.doc"));
    // rfind with position 0 matches only at the very start, so this checks the file's opening
    // bytes.
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << command;
    EXPECT_EQ(rtf.back(), '}');
    // 行 is U+884C, or 34892; that is above 32767, so RTF writes 34892 - 65536 = -30644. The ?
    // after each number is what a reader without Unicode support shows.
    size_t first = rtf.find("\\u31532?\\u19968?\\u-30644? first");  // 第一行, as signed 16-bit units
    // Braces delimit RTF groups and need a backslash, while quotes stay as they are.
    size_t third = rtf.find("say \"hi\" \\{x\\}");
    EXPECT_NE(first, std::string::npos) << command;
    EXPECT_NE(third, std::string::npos) << command;
    EXPECT_LT(first, third) << command;
    // Both layouts use 15 twips a unit: row height 20 gives 300, and the box at 10, 20 with a
    // margin of 25 units gives 35 * 15 = 525 and 45 * 15 = 675.
    if (std::string(command) == "TextBJ")
      EXPECT_NE(rtf.find("\\sl300\\slmult0"), std::string::npos) << "row height 20 as line spacing";
    else
      EXPECT_NE(rtf.find("\\posx525\\posy675"), std::string::npos) << "first block at its box";
  }
}

TEST(Docwright, UnreadablePictureSizeFlowsTheZeroBoxesInsteadOfStackingThem) {
  TempFolder folder;
  // With all boxes at 0, frames would put both texts on one spot, so even TextPB must write
  // flowing paragraphs here; the file keeps its PB_ name.
  auto result = RunDocwright(TextLine("TextPB", folder / "c.docx", 500, 0, {{"one", 0, 0, 0, 0}, {"two", 0, 0, 0, 0}}));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  DocxContent docx = ReadDocx(folder / "PB_c.docx");
  EXPECT_EQ(docx.texts, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(docx.frames.empty());
}

TEST(Docwright, IniHandOverHoldsTheKeepLayoutLineInTheAnsiCodePage) {
  TempFolder folder;
  std::string output = WithFolder(folder / "扫描 结果/页.docx");
  std::string ini = folder / "hand over.ini";
  // The whole line is converted, including the output path with its Chinese folder and file name,
  // so the program must decode the path as well as the items.
  WriteFileBytes(ini, Utf8ToAnsi(TextLine("TextPB", output, 794, 30, kBlocks)));
  // The command on the command line picks the layout, even though the stored line says TextPB.
  // Both runs read the same file, so the first must leave it in place.
  for (auto [command, name] : {std::pair{"TextPB_ini", "PB_页.docx"}, std::pair{"TextBJ_ini", "BJ_页.docx"}}) {
    auto result = RunDocwright(std::string(command) + " " + Quoted(ini), LineForm::ArgumentVector);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    DocxContent docx = ReadDocx(folder / ("扫描 结果/" + std::string(name)));
    EXPECT_EQ(docx.texts, kTexts) << command;
    EXPECT_EQ(docx.frames.size(), std::string(command) == "TextPB_ini" ? kBlocks.size() : 0u);
  }
}

TEST(Docwright, MalformedLinesWriteNothing) {
  // OUT stands for the test's folder. The lines go wrong in one place each, such as an unknown
  // command, missing arguments, bad Base64, a word for a coordinate, an unsupported extension or a
  // negative first page.
  const std::vector<std::string> lines = {
      "",
      "Frobnicate a b",
      "TextPB",
      "TextPB OUT/x.docx 794",
      "TextPB OUT/x.docx 794 10 @@@@ 1 2 3 4",
      "TextPB OUT/x.docx 794 10 YQ== 1 2 three 4",
      "TextPB OUT/x.txt 794 10 YQ== 1 2 3 4",
      "TextPB_ini OUT/missing.ini",
      "AddWordPB OUT/j.docx OUT/p -1 3 .docx",
      "AddWordPB OUT/j.docx OUT/p 0 3 .txt",
      "AddWordBJ OUT/j.docx OUT/p 0",
      "pdfOutSave OUT/a.pdf OUT/b.pdf",
  };
  for (const std::string& line : lines) {
    TempFolder folder;
    std::string expanded = line;
    for (size_t at; (at = expanded.find("OUT")) != std::string::npos;) expanded.replace(at, 3, folder.Path());
    auto result = RunDocwright(expanded, LineForm::ArgumentVector);
    EXPECT_NE(result.exitCode, 0) << line;
    // An empty folder also rules out partial output and temporary files left behind there.
    EXPECT_TRUE(fs::is_empty(folder.Path())) << line;
  }
}

// A size past any page is refused with its reason instead of overflowing the layout.
TEST(Docwright, NumbersOutsideTheirRangesAreRefusedWithTheReason) {
  for (const char* command : {"TextPB", "TextBJ"}) {
    TempFolder folder;
    // At 15 twips a unit this row height would come to 6000000000, beyond a 32-bit int.
    auto result = RunDocwright(std::string(command) + " " + folder.Path() + "/x.docx 794 400000000 YQ== 0 0 10 20",
                               LineForm::ArgumentVector);
    EXPECT_NE(result.exitCode, 0) << command;
    EXPECT_NE(result.output.find("row height 400000000 is outside"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(folder.Path())) << command;
  }
}

// Page documents as a page run leaves them: prefix + 001.docx and so on.
void WritePage(const std::string& command, const std::string& prefix, int number, const std::string& extension) {
  // Page 2 becomes "002". The page command then adds its own PB_ or BJ_ before the name, which the
  // join commands add for themselves when given the bare prefix.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  auto result = RunDocwright(TextLine(command, prefix + digits + extension, 794, 20,
                                      {{"page " + std::to_string(number), 10, 10, 200, 40}}));
  // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

TEST(Docwright, JoinWaitsForALatePageAndKeepsPageOrder) {
  TempFolder folder;
  std::string prefix = folder / "run dir/x_";
  fs::create_directories(folder / "run dir");
  WritePage("TextPB", prefix, 1, ".docx");
  WritePage("TextPB", prefix, 3, ".docx");
  // Page 2 appears about 700 ms after the thread starts, so a join that took only the pages
  // already there would lose it.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    WritePage("TextPB", prefix, 2, ".docx");
  });
  std::string output = folder / "joined out.docx";
  // The range 0 3 means pages 1 to 3: the first number is the page before the range.
  auto result = RunDocwright("AddWordPB " + Quoted(output) + " " + Quoted(prefix) + " 0 3 .docx");
  // Joined before the next ASSERT, because a failure there returns from the test, and destroying a
  // thread that is still joinable ends the process.
  late.join();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  DocxContent docx = ReadDocx(output);
  EXPECT_TRUE(docx.wellFormed);
  EXPECT_EQ(docx.texts, (std::vector<std::string>{"page 1", "page 2", "page 3"}));
  // One section per page, so each page of the joined document keeps its own page settings.
  EXPECT_EQ(docx.sections, 3);
  EXPECT_EQ(docx.frames.size(), 3u);
}

TEST(Docwright, AWordProcessingLibraryReadsTheJoinedDocument) {
  TempFolder folder;
  std::string prefix = folder / "w_";
  for (int page = 1; page <= 3; ++page) WritePage("TextPB", prefix, page, ".docx");
  std::string output = folder / "joined.docx";
  ASSERT_EQ(RunDocwright("AddWordPB " + output + " " + prefix + " 0 3 .docx").exitCode, 0);
  // A reader independent of this project's own zip and XML code opens the file, so a mistake
  // shared by writer and ReadDocx would still show.
  auto read = testing_support::RunProgram(
      {"/usr/bin/python3", std::string(ZROCR_SOURCE_DIR) + "/tests/docwright/read_docx.py", output});
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, "page 1\npage 2\npage 3\nsections 3\n");
}

TEST(Docwright, JoinSkipsAMissingPageAfterItsWaitAndSaysSo) {
  TempFolder folder;
  std::string prefix = folder / "x_";
  WritePage("TextBJ", prefix, 2, ".docx");
  WritePage("TextBJ", prefix, 4, ".docx");
  std::string output = folder / "out.docx";
  // The range 1 4 asks for pages 2, 3 and 4, and page 3 never comes. The shortened wait keeps the
  // test quick.
  auto result = RunDocwright("AddWordBJ " + output + " " + prefix + " 1 4 .docx", LineForm::ArgumentVector,
                             {{"DOCWRIGHT_PAGE_WAIT_MS", "200"}});
  // Exit code 5 reports the gap, yet the document is still written with the pages that were found.
  EXPECT_EQ(result.exitCode, 5) << result.output;
  EXPECT_EQ(ReadDocx(output).texts, (std::vector<std::string>{"page 2", "page 4"}));
}

TEST(Docwright, AddWordJoinsBothLayoutsIntoTheirOwnFiles) {
  TempFolder folder;
  std::string prefix = folder / "p_";
  for (int page = 1; page <= 2; ++page) {
    WritePage("TextPB", prefix, page, ".docx");
    WritePage("TextBJ", prefix, page, ".docx");
  }
  std::string base = folder / "cache/0123abcd";
  fs::create_directories(folder / "cache");
  // AddWord takes a base name without extension and writes two files: _1 from the PB_ pages and _2
  // from the BJ_ pages.
  auto result = RunDocwright("AddWord " + base + " " + prefix + " 0 2 .docx");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  DocxContent keep = ReadDocx(base + "_1.docx");
  DocxContent editable = ReadDocx(base + "_2.docx");
  EXPECT_EQ(keep.texts, (std::vector<std::string>{"page 1", "page 2"}));
  EXPECT_EQ(editable.texts, keep.texts);
  EXPECT_EQ(keep.frames.size(), 2u);
  EXPECT_TRUE(editable.frames.empty());
}

TEST(Docwright, RtfJoinMakesOneSectionPerPageInOrder) {
  TempFolder folder;
  std::string prefix = folder / "q_";
  for (int page = 1; page <= 3; ++page) WritePage("TextBJ", prefix, page, ".doc");
  std::string output = folder / "merged.doc";
  // Page 1 exists but lies outside the range 1 3, which covers pages 2 and 3.
  auto result = RunDocwright("AddWordBJ " + output + " " + prefix + " 1 3 .doc");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::string rtf = ReadFileBytes(output);
  EXPECT_EQ(rtf.find("page 1"), std::string::npos) << "pages first + 1 to last only";
  // The newline in the pattern keeps longer control words such as \sectd from matching.
  size_t two = rtf.find("page 2"), three = rtf.find("page 3"), sectionBreak = rtf.find("\\sect\n");
  ASSERT_NE(sectionBreak, std::string::npos);
  EXPECT_LT(two, sectionBreak);
  EXPECT_LT(sectionBreak, three);
  // Two pages need a single break between them, and none may follow the last page.
  EXPECT_EQ(rtf.find("\\sect\n", sectionBreak + 1), std::string::npos);
}

TEST(Docwright, JoinOfAnEmptyRangeWritesAnEmptyDocument) {
  TempFolder folder;
  // 4 4 starts after page 4 and ends at it, so there is no page to wait for; this counts as
  // success, not as a missing page.
  auto result = RunDocwright("AddWordPB " + (folder / "e.docx") + " " + (folder / "none_") + " 4 4 .docx");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  DocxContent docx = ReadDocx(folder / "e.docx");
  EXPECT_TRUE(docx.wellFormed);
  EXPECT_TRUE(docx.texts.empty());
}

// pdfOutSave ------------------------------------------------------------------

std::string HandOver(const TempFolder& folder, const std::string& password, mode_t mode) {
  // The space in the name makes Quoted necessary when the path is put on the line.
  std::string path = folder / "pw handover";
  WriteFileBytes(path, password);
  // Sets the exact mode whatever the umask is, since the tests depend on others having or lacking
  // read access.
  chmod(path.c_str(), mode);
  return path;
}

TEST(Docwright, ResavesAPlainPdf) {
  TempFolder folder;
  std::string source = folder / "my scan.pdf";
  testing_support::WriteTextPdf(source, 3);
  std::string target = folder / "cache dir/0123.pdf";
  fs::create_directories(folder / "cache dir");
  // The word ZROCR in the password's place means that there is none.
  auto result = RunDocwright("pdfOutSave " + Quoted(source) + " " + Quoted(target) + " ZROCR");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(CountPdfPages(target), 3);
  // The .ini beside the target is the marker for an encryption failure, so a successful copy must
  // not leave one.
  EXPECT_FALSE(fs::exists(folder / "cache dir/0123.ini"));
}

TEST(Docwright, EncryptedPdfStaysEncryptedAndThePasswordIsWrittenNowhere) {
  TempFolder folder;
  const std::string password = "s3cret-Pass";
  std::string source = folder / "locked.pdf";
  testing_support::WriteEncryptedPdf(source, 3, password);
  std::string handOver = HandOver(folder, password, 0600);
  std::string target = folder / "copy.pdf";
  // The @ marks the argument as the path of a file holding the password, which keeps the password
  // itself off the command line.
  auto result = RunDocwright("pdfOutSave " + source + " " + target + " " + Quoted("@" + handOver));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_FALSE(fs::exists(handOver)) << "the hand-over file is deleted after reading";
  // Without the password the copy cannot be opened, which counts as 0 pages; the next check opens
  // it and finds all 3.
  EXPECT_EQ(CountPdfPages(target), 0) << "the copy still needs the password";
  EXPECT_EQ(CountPdfPages(target, password.c_str()), 3);
  EXPECT_EQ(ReadFileBytes(target).find(password), std::string::npos);
  EXPECT_EQ(result.output.find(password), std::string::npos);
}

struct ResaveFailure {
  const char* name;
  bool encrypted;             // source made with a password, else garbage
  const char* passwordToUse;  // nullptr: the word ZROCR
  mode_t handOverMode;
  int exitCode;
  // Whether a file with the target's name but ending in .ini is expected afterwards.
  bool markerLeft;
};

TEST(Docwright, ResaveFailuresLeaveNoCopyAndTheMarkerOnlyForEncryption) {
  // Exit code 4 is a missing or wrong password, 1 a refused argument and 2 a source that is no
  // readable PDF. In the third case the password is right, so only the mode 0644 can cause the
  // refusal.
  const ResaveFailure cases[] = {
      {"no password for an encrypted source", true, nullptr, 0, 4, true},
      {"wrong password", true, "wrong", 0600, 4, true},
      {"hand-over readable by others", true, "s3cret", 0644, 1, false},
      {"unreadable source", false, nullptr, 0, 2, false},
  };
  for (const ResaveFailure& failure : cases) {
    TempFolder folder;
    std::string source = folder / "in.pdf";
    if (failure.encrypted)
      testing_support::WriteEncryptedPdf(source, 2, "s3cret");
    else
      testing_support::WriteGarbagePdf(source);
    std::string passwordArgument = "ZROCR";
    std::string handOver;
    if (failure.passwordToUse) {
      handOver = HandOver(folder, failure.passwordToUse, failure.handOverMode);
      passwordArgument = Quoted("@" + handOver);
    }
    std::string target = folder / "d41d8cd98f00b204e9800998ecf8427e.pdf";
    auto result = RunDocwright("pdfOutSave " + source + " " + target + " " + passwordArgument);
    EXPECT_EQ(result.exitCode, failure.exitCode) << failure.name << ": " << result.output;
    EXPECT_FALSE(fs::exists(target)) << failure.name;
    EXPECT_EQ(fs::exists(folder / "d41d8cd98f00b204e9800998ecf8427e.ini"), failure.markerLeft) << failure.name;
    // A hand-over file must be gone after a failure too, even when it was refused for its mode.
    if (!handOver.empty()) {
      EXPECT_FALSE(fs::exists(handOver)) << failure.name;
    }
  }
}

TEST(Docwright, APasswordOnTheCommandLineIsRefusedAndNotEchoed) {
  TempFolder folder;
  std::string source = folder / "locked.pdf";
  testing_support::WriteEncryptedPdf(source, 1, "open-sesame");
  // The password is the right one but stands on the line without @, so it must be refused, and the
  // message must not repeat it.
  auto result = RunDocwright("pdfOutSave " + source + " " + (folder / "copy.pdf") + " open-sesame");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.find("open-sesame"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "copy.pdf"));
}

}  // namespace
