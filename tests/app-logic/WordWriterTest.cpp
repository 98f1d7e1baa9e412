/*
 * Drives CWordWriter from recognised text blocks to finished Word, text and PDF files. Blocks go
 * in through SendBlocks, or through CreatWord_SendText with a fake recognition host, and leave as
 * a command line for the Docwright program. A test either records those starts and checks the
 * arguments, or lets the real program run and reads what it wrote. Page commands run in the
 * background, so output is read after WaitForPageCommands or after a join that waits for its
 * pages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PdfFixtures.h"
#include "RecognisedBlocks.h"
#include "ZipArchive.h"
#include "platform/codepage.h"
#include "platform/osversion.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/PageFileName.h"
#include "workflow/SessionTemp.h"
#include "workflow/WordWriter.h"

using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// Points at the real program under the build's program folder, so a test without a recorder starts
// the actual Docwright.
const std::wstring kDocwright = GetDiviruWordPath(Utf8ToWide(ZROCR_PROGRAM_DIR));

// A .docx is a ZIP archive whose body text is in word/document.xml. A missing entry gives an empty
// string, in which every search fails.
std::string DocumentXml(const std::string& docx) {
  return docwright::ReadZipEntry(docx, "word/document.xml").value_or("");
}

class WordWriterTest : public testing::Test {
 protected:
  // The last argument makes setenv replace a value inherited from the outside, so each test of the
  // fixture runs with the same 300.
  void SetUp() override { setenv("DOCWRIGHT_PAGE_WAIT_MS", "300", 1); }
  // The recorder holds a pointer to this fixture and is set through a free function, so it must be
  // cleared before the fixture is destroyed. The reported version is reset for the same reason: it
  // would outlast the test.
  void TearDown() override {
    SetProcessStartRecorderForTesting(nullptr);
    SetReportedVersionForTesting(0, 0);
  }
  // Records every start and runs nothing.
  std::vector<ProcessStartRequest>& RecordStarts() {
    // Returning true tells the caller that the start succeeded, so the code after a start runs as
    // usual. The list is not cleared here: a second call keeps the earlier entries, which is why
    // later checks use starts.back().
    SetProcessStartRecorderForTesting([this](const ProcessStartRequest& request) {
      starts_.push_back(request);
      return true;
    });
    return starts_;
  }

  // Members are destroyed in reverse order, so the writer is gone before its folder is removed.
  TempFolder folder_;
  CWordWriter writer_{kDocwright};
  std::vector<ProcessStartRequest> starts_;
};

// Stands in for recognition: the test sets status and blocks, and the fake notes what it was asked
// to show. Status 0 means success and any other value a failure.
class FakeRecognition : public IWordPageHost {
 public:
  int GetText_BD(std::wstring& picture, std::vector<tagScShape>& out) override {
    out = blocks;
    return status;
  }
  // The fixed width of 1000 turns up again as the third argument of the recorded command lines.
  bool GetPic_Width_Height(std::wstring&, int& width, int& height) override {
    width = 1000;
    height = 800;
    return true;
  }
  // Keeps one mode for each call, so the length of shownModes also tells how often text was shown.
  void OnBlocksRecognised(int mode, bool pageMode, const std::vector<tagScShape>& shown) override {
    shownModes.push_back(mode);
    shownCount = shown.size();
  }
  int status = 0;
  std::vector<tagScShape> blocks;
  std::vector<int> shownModes;
  size_t shownCount = 0;
};

}  // namespace

TEST_F(WordWriterTest, PageCommandWritesTheKeepLayoutDocument) {
  const std::string output = folder_ / "my page.docx";
  WordPageRequest request;
  request.outputPath = Utf8ToWide(output);
  request.keepLayout = true;
  // Block text is in the ANSI code page while document.xml is UTF-8, so finding the Chinese line
  // below shows that the text was converted on the way.
  ASSERT_TRUE(writer_.SendBlocks({Block(WideToAnsi(L"第一行"), 100, 50, 300, 80), Block("a\"b", 0, 100, 10, 110)},
                                 1000, request));
  writer_.Launcher().WaitForPageCommands(20000);
  const std::string xml = DocumentXml(folder_ / "PB_my page.docx");
  EXPECT_NE(xml.find("第一行"), std::string::npos);
  EXPECT_NE(xml.find("a\"b"), std::string::npos) << "the escape of the quote is undone";
  // The prefix tells the two layouts apart: PB_ for keep-layout, BJ_ for the editable document.
  // One request writes just the one it asked for.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "BJ_my page.docx"));
}

TEST_F(WordWriterTest, LongLineTravelsThroughAnIniFile) {
  SetReportedVersionForTesting(5, 1);  // the short limit of old systems
  std::vector<tagScShape> blocks;
  for (int i = 0; i < 60; ++i) blocks.push_back(Block("line " + std::to_string(i), 10, i * 20, 400, i * 20 + 15));
  const std::string output = folder_ / "long.doc";
  WordPageRequest request;
  request.outputPath = Utf8ToWide(output);
  // Guards the set-up: the 60 blocks must make a line longer than 1024 characters, or the text
  // would have no need of the .ini file.
  ASSERT_GT(BuildTextCommandLines(blocks, 800, request.outputPath).editable.size(), 1024u);

  auto& starts = RecordStarts();
  ASSERT_TRUE(writer_.SendBlocks(blocks, 800, request));
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(starts[0].arguments.size(), 2u);
  EXPECT_EQ(starts[0].arguments[0], L"TextBJ_ini");
  // A copy, because the path is still needed after more starts are made.
  const std::wstring ini = starts[0].arguments[1];
  // In a page folder of this run's folder, which goes with the run.
  EXPECT_EQ(PathFolder(PathFolder(PathFolder(ini))), SessionTempFolder());
  EXPECT_EQ(PathFileName(ini), L"long_.ini");
  // The file holds the keep-layout line for both commands.
  EXPECT_EQ(ReadFileBytes(WideToUtf8(ini)), WideToAnsi(BuildTextCommandLines(blocks, 800, request.outputPath).keepLayout));

  // The real program reads it and writes the editable document. Each hand-over file
  // and the folder made for it go once the command that reads it has ended.
  SetProcessStartRecorderForTesting(nullptr);
  // The recorded start ran nothing, so its command counts as ended and the folder of its .ini is
  // cleared by the time this second send returns.
  ASSERT_TRUE(writer_.SendBlocks(blocks, 800, request));
  EXPECT_FALSE(std::filesystem::exists(WideToUtf8(PathFolder(ini)))) << "the first command has ended";
  writer_.Launcher().WaitForPageCommands(20000);
  EXPECT_NE(ReadFileBytes(folder_ / "BJ_long.doc").find("line 59"), std::string::npos);
  // Two levels up is the folder that holds the page folders. It is empty once the real command has
  // ended too, so neither send left its folder behind.
  EXPECT_TRUE(std::filesystem::is_empty(WideToUtf8(PathFolder(PathFolder(ini)))));

  // A page of a PDF range keeps its .ini beside the page output.
  request.pageMode = true;
  // In page mode the name is the output's own with .ini in place of .doc, without the underscore
  // seen in long_.ini above.
  request.outputPath = Utf8ToWide(folder_ / "p_007.doc");
  RecordStarts();
  ASSERT_TRUE(writer_.SendBlocks(blocks, 800, request));
  EXPECT_EQ(starts.back().arguments[1], Utf8ToWide(folder_ / "p_007.ini"));
}

TEST_F(WordWriterTest, RecognitionDecidesWhetherDocwrightStarts) {
  auto& starts = RecordStarts();
  FakeRecognition host;
  WordPageRequest request;
  request.outputPath = Utf8ToWide(folder_ / "a.docx");
  request.mode = 2;

  EXPECT_FALSE(writer_.CreatWord_SendText(request, host)) << "no picture";
  request.picture = L"/pics/a.png";
  host.status = 3;
  WordPageOutcome outcome;
  // A status other than 0 stops the work before anything is shown or started, and the code reaches
  // the caller through the outcome.
  EXPECT_FALSE(writer_.CreatWord_SendText(request, host, &outcome)) << "recognition failed";
  EXPECT_EQ(outcome.recognitionCode, 3);
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(host.shownModes.empty());

  host.status = 0;
  outcome = {};
  EXPECT_FALSE(writer_.CreatWord_SendText(request, host, &outcome)) << "no block: no text is no document";
  EXPECT_FALSE(outcome.textFound);
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(host.shownModes.empty());
  // Page mode alone changes the answer for an empty result. A later join looks for a file for each
  // page of its range, so a blank page still starts the writer, with a line that ends after the
  // width and a 0.
  request.pageMode = true;
  EXPECT_TRUE(writer_.CreatWord_SendText(request, host)) << "a blank page of a PDF is still a page";
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].arguments, (std::vector<std::wstring>{L"TextBJ", request.outputPath, L"1000", L"0"}));
  request.pageMode = false;

  host.blocks = {Block("a", 100, 50, 300, 80)};
  EXPECT_TRUE(writer_.CreatWord_SendText(request, host));
  // Two entries: the blank PDF page and this one. The failed recognition and the empty picture
  // outside page mode added none.
  EXPECT_EQ(host.shownModes, (std::vector<int>{2, 2}));
  EXPECT_EQ(host.shownCount, 1u);
  EXPECT_EQ(starts.back().program, kDocwright);
  // The text travels as base64, where "a" is YQ==, followed by its rectangle scaled down: 100, 50,
  // 300, 80 becomes 85, 43, 256, 68, which fits a factor of about 0.853 with rounding.
  EXPECT_EQ(starts.back().arguments,
            (std::vector<std::wstring>{L"TextBJ", request.outputPath, L"1000", L"25", L"YQ==", L"85", L"43", L"256",
                                       L"68"}));

  // A folder that takes no file: the text is still shown, nothing is started, and the outcome says why.
  WriteFileBytes(folder_ / "plain", "x");
  // "plain" is an ordinary file, so no folder of that name can exist to take a.docx.
  request.outputPath = Utf8ToWide(folder_ / "plain/a.docx");
  outcome = {};
  EXPECT_FALSE(writer_.CreatWord_SendText(request, host, &outcome));
  EXPECT_EQ(outcome.outputFailure, OutputFailure::FolderNotWritable);
  EXPECT_EQ(host.shownModes.size(), 3u);
  EXPECT_EQ(starts.size(), 2u);

  // An output path that would change the line is refused.
  request.outputPath = L"/out/a\" -x.docx";
  EXPECT_FALSE(writer_.CreatWord_SendText(request, host));
  EXPECT_EQ(starts.size(), 2u);
}

TEST_F(WordWriterTest, MissingDocwrightIsAFailure) {
  // The temp folder is empty, so the program path names nothing and each start fails.
  CWordWriter writer(Utf8ToWide(folder_ / "NoDocwright"));
  WordPageRequest request;
  request.outputPath = Utf8ToWide(folder_ / "a.docx");
  WordPageOutcome outcome;
  EXPECT_FALSE(writer.SendBlocks({Block("a", 1, 1, 2, 2)}, 100, request, &outcome));
  EXPECT_TRUE(outcome.writerNotStarted) << "the cause is the writer, not the picture";
  EXPECT_FALSE(writer.Select_PagePdf2Word(Utf8ToWide(folder_ / "j.docx"), Utf8ToWide(folder_ / "p_"), 0, 1,
                                          OUT_DOCX, true));
  // The two results differ by how far the call got: kDocwrightNotStarted after a start that
  // failed, kDocwrightNotAsked when the path was refused before a start.
  EXPECT_EQ(writer.ResavePdf(Utf8ToWide(folder_ / "a.pdf"), Utf8ToWide(folder_ / "b.pdf"), L""),
            kDocwrightNotStarted);
  // A path the line cannot carry is never put to Docwright, which is no fault of Docwright's.
  EXPECT_EQ(writer.ResavePdf(Utf8ToWide(folder_ / "a\" -x.pdf"), Utf8ToWide(folder_ / "b.pdf"), L""),
            kDocwrightNotAsked);
}

TEST_F(WordWriterTest, TextJoinConcatenatesPagesSkippingMissingAndBlankOnes) {
  WriteFileBytes(folder_ / "p_001.txt", "one\r\n");
  WriteFileBytes(folder_ / "p_002.txt", "");  // a blank page: no text, no failure
  WriteFileBytes(folder_ / "p_004.txt", "four\r\n");
  WriteFileBytes(folder_ / "p_005.txt", "five\r\n");
  const std::wstring prefix = Utf8ToWide(folder_ / "p_");
  auto& starts = RecordStarts();
  // The start of a range is left out and the end is included: 0, 4 covers pages 1 to 4. Page 3 has
  // no file, page 2 is empty and page 5 lies outside, which leaves pages 1 and 4. Text is joined
  // in this process, so no start is recorded.
  ASSERT_TRUE(writer_.Select_PagePdf2Word(Utf8ToWide(folder_ / "joined.txt"), prefix, 0, 4, OUT_TXT, true));
  EXPECT_EQ(ReadFileBytes(folder_ / "joined.txt"), "one\r\nfour\r\n");
  // Only blank pages: an empty output, which is right.
  ASSERT_TRUE(JoinTextPages(Utf8ToWide(folder_ / "blank.txt"), prefix, 1, 2));
  EXPECT_EQ(ReadFileBytes(folder_ / "blank.txt"), "");
  EXPECT_TRUE(starts.empty());
  EXPECT_FALSE(JoinTextPages(Utf8ToWide(folder_ / "no/such/folder.txt"), prefix, 0, 3));
}

TEST_F(WordWriterTest, JoinsWaitForThePagesAndWriteTheDocuments) {
  const std::wstring prefix = Utf8ToWide(folder_ / "page dir_");
  std::filesystem::create_directory(folder_ / "out");
  for (int page = 1; page <= 3; ++page) {
    WordPageRequest request;
    request.outputPath = PageFileName(prefix, page, L".docx");
    request.pageMode = true;
    // Both layouts are written for each page because AllPagePdf2Word below builds two documents as
    // well as the text.
    for (bool keepLayout : {true, false}) {
      request.keepLayout = keepLayout;
      ASSERT_TRUE(writer_.SendBlocks({Block("page " + std::to_string(page), 10, 10, 200, 30)}, 794, request));
    }
    WriteFileBytes(WideToUtf8(PageFileName(prefix, page, L".txt")), "page " + std::to_string(page) + "\r\n");
  }
  // Page 1 is left out of the range.
  const std::wstring joined = Utf8ToWide(folder_ / "out/joined.docx");
  ASSERT_TRUE(writer_.Select_PagePdf2Word(joined, prefix, 1, 3, OUT_DOCX, false));
  const std::string xml = DocumentXml(WideToUtf8(joined));
  EXPECT_EQ(xml.find("page 1"), std::string::npos);
  EXPECT_LT(xml.find("page 2"), xml.find("page 3"));

  const std::wstring base = Utf8ToWide(folder_ / "out/whole doc");
  // One base name gives three outputs: _1.docx and _2.docx from the Word pages and _3.txt from the
  // text pages. Pages 1 to 3 must all be in them.
  ASSERT_TRUE(writer_.AllPagePdf2Word(base, prefix, 0, 3));
  EXPECT_NE(DocumentXml(folder_ / "out/whole doc_1.docx").find("page 3"), std::string::npos);
  EXPECT_NE(DocumentXml(folder_ / "out/whole doc_2.docx").find("page 1"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder_ / "out/whole doc_3.txt"), "page 1\r\npage 2\r\npage 3\r\n");

  // A range with pages that never appear is reported.
  EXPECT_FALSE(writer_.Select_PagePdf2Word(joined, prefix, 3, 5, OUT_DOCX, true));
}

TEST_F(WordWriterTest, ResaveHandsThePasswordOverInAFileNeverOnTheLine) {
  const std::string source = folder_ / "locked.pdf";
  testing_support::WriteEncryptedPdf(source, 2, "pw-secret");
  const std::wstring target = Utf8ToWide(folder_ / "copy.pdf");

  auto& starts = RecordStarts();
  // With the recorder in place nothing is run, so this call checks the hand-over alone; the copy
  // itself is tested further down.
  EXPECT_EQ(writer_.ResavePdf(Utf8ToWide(source), target, L"pw-secret"), kDocwrightDone);
  ASSERT_EQ(starts.size(), 1u);
  // A reference into the recorded list: it stays valid because no further start is recorded after
  // this point.
  const std::vector<std::wstring>& arguments = starts[0].arguments;
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], L"pdfOutSave");
  for (const std::wstring& argument : arguments) EXPECT_EQ(argument.find(L"pw-secret"), std::wstring::npos);
  // The last argument is an @ followed by the path of the file that carries the password. The mark
  // is cut off before the path is checked, and the file must be gone when ResavePdf returns.
  ASSERT_EQ(arguments[3][0], L'@');
  EXPECT_FALSE(PathFileExistsW(arguments[3].substr(1).c_str())) << "the hand-over file is not left behind";

  SetProcessStartRecorderForTesting(nullptr);
  EXPECT_EQ(writer_.ResavePdf(Utf8ToWide(source), target, L"wrong"), kDocwrightPasswordNotAccepted);
  EXPECT_EQ(writer_.ResavePdf(Utf8ToWide(source), target, L"pw-secret"), kDocwrightDone);
  // CountPdfPages answers 0 when a password is not accepted, so 2 shows that the copy opens with
  // the source's password.
  EXPECT_EQ(testing_support::CountPdfPages(WideToUtf8(target), "pw-secret"), 2);

  const std::string plain = folder_ / "plain file.pdf";
  testing_support::WriteTextPdf(plain, 3);
  const std::wstring plainCopy = Utf8ToWide(folder_ / "plain copy.pdf");
  EXPECT_EQ(writer_.ResavePdf(Utf8ToWide(plain), plainCopy, L""), kDocwrightDone);
  EXPECT_EQ(testing_support::CountPdfPages(WideToUtf8(plainCopy)), 3);
}
