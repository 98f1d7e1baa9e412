// The workers on the real road: the real scribon and webreq against a
// zrocr-services process, MuPDF and the real Docwright. CPubData reads its
// settings beside the program, so each RealRoad case runs in a copy of this
// test program placed in a program folder of its own (ProgramFolderRun);
// outside such a copy the RealRoad cases skip.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "PdfFixtures.h"
#include "RecordingHosts.h"
#include "ScribonHarness.h"
#include "ZipArchive.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "recognition/CardKinds.h"
#include "recognition/FailureMessages.h"
#include "recognition/PageRange.h"
#include "workflow/DocwrightLauncher.h"
#include "workflow/FolderFiles.h"
#include "workflow/TempPlaces.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WideFromUtf8;

namespace {

constexpr char kChildVariable[] = "ZROCR_RECOGNITION_REAL_ROAD";

std::string CardPicture() { return std::string(ZROCR_SOURCE_DIR) + "/tests/ocrclient/fixtures/one_pixel.png"; }

// The bank card's fields as the service's reply holds them.
Json::Value BankCardFields() {
  Json::Value fields;
  fields["bank_card_number"] = "6222 0000 1111 2222";
  fields["bank_name"] = "招商银行";
  fields["bank_card_type"] = 1;
  fields["valid_date"] = "12/30";
  return fields;
}

// --- The parent: one program folder and one service per RealRoad case. ---

// A case and the service modes it needs.
struct RealRoadCase {
  const char* name;
  std::map<std::string, std::string> modes;
};

void PrintTo(const RealRoadCase& c, std::ostream* out) { *out << c.name; }

class ProgramFolderRun : public testing::TestWithParam<RealRoadCase> {};

TEST_P(ProgramFolderRun, RealRoadCasePasses) {
  scribon_test::ScratchFolder data, program;
  fs::create_directory(data / "ocr");
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;
  scribon_test::WriteFile(data / ("ocr/" + scribon_test::Md5Hex(ReadFileBytes(CardPicture())) + ".json"),
                          Json::writeString(writer, BankCardFields()));
  scribon_test::ServicesProcess server(data.path());
  for (const auto& [name, value] : GetParam().modes) server.SetMode(name, value);

  fs::copy_file(fs::read_symlink("/proc/self/exe"), program / "recognition_tests");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    if (entry.path().extension() == ".so" || entry.path().filename() == "Docwright")
      fs::create_symlink(entry.path(), program / entry.path().filename().string());
  }
  scribon_test::WriteFile(program / "settings.ini", scribon_test::SettingsFor(server));
  fs::create_directory(program / "tmp");

  const auto result = testing_support::RunProgram(
      {program / "recognition_tests", std::string("--gtest_filter=RealRoad.") + GetParam().name},
      {{kChildVariable, "1"}, {"TMPDIR", program / "tmp"}});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFolderRun,
                         testing::Values(RealRoadCase{"BankCardThroughTheService", {}},
                                         RealRoadCase{"WholeDocumentIsJoinedThenCached", {}},
                                         RealRoadCase{"PageRangeRecognisesOnlyItsPages", {}},
                                         RealRoadCase{"EncryptedPdfAsksForItsPassword", {}},
                                         RealRoadCase{"UnreadablePdfFails", {}},
                                         RealRoadCase{"BlankPageIsAPageWithoutText", {}},
                                         RealRoadCase{"RefusedPageLeavesTheOtherPagesWritten", {{"ocr.refuse", "page 2"}}},
                                         RealRoadCase{"ALongPdfIsDrawnOnlyAPageAhead", {}},
                                         RealRoadCase{"EveryPageRefusedSaysTheServiceRefused", {{"ocr.refuse", "page"}}},
                                         RealRoadCase{"TruncatedPdfNamesThePagesItLost", {}}),
                         [](const testing::TestParamInfo<RealRoadCase>& info) { return info.param.name; });

// --- The cases, run inside the program folder. ---

class RealRoad : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside ProgramFolderRun";
    programFolder_ = GetProgramFolder();
    host_.outputFolder = WideFromUtf8(out_.Path());
    host_.writer = &writer_;
  }
  std::wstring Pdf(const std::string& name, int pages, const std::string& password = "") {
    if (password.empty())
      testing_support::WriteTextPdf(sources_ / name, pages);
    else
      testing_support::WriteEncryptedPdf(sources_ / name, pages, password);
    return WideFromUtf8(sources_ / name);
  }
  std::string Output(const std::string& name) { return out_ / name; }
  std::string Cache() { return WideToUtf8(GetMD5_SaveFilePath(programFolder_)); }
  // Files left in the private temp folder's page folders.
  std::vector<std::string> PageFilesLeft() {
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(WideToUtf8(GetPrivateTempFolder()) + "/ZROCR", error))
      if (entry.is_regular_file()) left.push_back(entry.path().string());
    return left;
  }

  std::wstring programFolder_;
  TempFolder sources_, out_;
  CPubDataRecognizer recognizer_;
  RecordingPdfHost host_{recognizer_};
  CWordWriter writer_{GetDiviruWordPath(GetProgramFolder())};
  CHistoryRecords history_{WideFromUtf8(out_ / "main.ini")};
  CUsageCounts usage_;
  std::mutex recognitionLock_;
  CPdfRecognition pdf_{host_, recognizer_, writer_, history_, usage_, recognitionLock_, GetProgramFolder()};
};

TEST_F(RealRoad, BankCardThroughTheService) {
  RecordingCardHost cardHost;
  CCardRecognition cards(cardHost, recognizer_, history_, usage_);
  fs::copy_file(CardPicture(), out_ / "card.png");
  ASSERT_EQ(cards.ThreadProc_InvoiceOcr({WideFromUtf8(out_ / "card.png")}, 8), 1);
  EXPECT_EQ(ReadFileBytes(out_ / "card.txt"), Utf8ToAnsi("银行卡号:6222 0000 1111 2222\r\n"
                                                         "银行名称:招商银行\r\n"
                                                         "银行卡类型:借记卡\r\n"
                                                         "有效期至（月/年）:12/30\r\n"));
  EXPECT_EQ(usage_.Count("FInv2"), 1);
}

TEST_F(RealRoad, WholeDocumentIsJoinedThenCached) {
  const std::wstring pdf = Pdf("two.pdf", 2);
  pdf_.ThreadProc_AddPdfList({pdf});
  EXPECT_EQ(host_.pageCounts[0], L"2");

  ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
  const std::string text = ReadFileBytes(Output("two.txt"));
  EXPECT_NE(text.find("page 1"), std::string::npos) << text;
  EXPECT_LT(text.find("page 1"), text.find("page 2")) << text;
  EXPECT_EQ(host_.progress[0].back(), 100);
  EXPECT_EQ(host_.progress[0].size(), 3u) << "both pages recognised, then the join";
  EXPECT_EQ(usage_.Count(kUsagePdfocr), 2);
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
  const std::string md5 = WideToUtf8(GetFileMd5(pdf));
  EXPECT_TRUE(fs::exists(Cache() + md5 + ".pdf"));
  EXPECT_EQ(ReadFileBytes(Cache() + md5 + "_3.txt"), text);

  // The same content under another name comes from the cache.
  fs::copy_file(sources_ / "two.pdf", sources_ / "again.pdf");
  host_.progress.clear();
  ASSERT_EQ(pdf_.ThreadProc_PdfOcr({WideFromUtf8(sources_ / "again.pdf")}), 1);
  EXPECT_EQ(host_.progress[0], (std::vector<int>{20, 100}));
  EXPECT_EQ(ReadFileBytes(Output("again.txt")), text);
  EXPECT_EQ(usage_.Count(kUsagePdfocr), 2);
}

// Answers every page with its own number and counts the page pictures lying in its folder
// at that moment, as the service would see the temporary folder fill.
class PageCountingRecognizer : public IPictureRecognizer {
 public:
  int RecogniseCard(const CardKind&, std::wstring&, std::vector<tagScShape>&) override { return 3; }
  int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) override {
    size_t pictures = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FileSystemPath(picture).parent_path(), error))
      pictures += entry.path().extension() == ".png";
    mostPictures = std::max(mostPictures, pictures);
    tagScShape block;
    block.text = "page " + std::to_string(++pages);
    blocks.push_back(block);
    return 0;
  }
  bool GetPic_Width_Height(std::wstring&, int& width, int& height) override {
    width = 794;
    height = 1123;
    return true;
  }
  size_t mostPictures = 0;
  int pages = 0;
};

// A PDF of 2,000 pages is not drawn whole before its first page is recognised: each page
// is recognised as soon as it is drawn and its picture goes once it has served, so the
// temporary folder never holds more than one page picture; the row moves from the first
// page on, and every page's text is joined.
TEST_F(RealRoad, ALongPdfIsDrawnOnlyAPageAhead) {
  constexpr int kPages = 2000;
  testing_support::WritePdfOfLines(sources_ / "long.pdf", std::vector<std::string>(kPages, ""));
  PageCountingRecognizer counting;
  RecordingPdfHost host(counting);
  host.outputFolder = WideFromUtf8(out_.Path());
  host.ranges[0] = L"1-" + std::to_wstring(kPages);
  CPdfRecognition pdf(host, counting, writer_, history_, usage_, recognitionLock_, GetProgramFolder());
  ASSERT_EQ(pdf.ThreadProc_PdfOcr({WideFromUtf8(sources_ / "long.pdf")}), 1);
  EXPECT_EQ(counting.pages, kPages);
  EXPECT_EQ(counting.mostPictures, 1u);
  ASSERT_EQ(host.progress[0].size(), static_cast<size_t>(kPages) + 1);
  EXPECT_EQ(host.progress[0][0], 0);
  EXPECT_EQ(host.progress[0][kPages / 2 - 1], 49);
  EXPECT_EQ(host.progress[0].back(), 100);
  const std::string text = ReadFileBytes(Output("long.txt"));
  EXPECT_NE(text.find("page 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("page 2000\r\n"), std::string::npos);
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
}

TEST_F(RealRoad, PageRangeRecognisesOnlyItsPages) {
  const std::wstring pdf = Pdf("three.pdf", 3);
  host_.ranges[0] = L"2-9";  // lowered to the last page
  ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
  const std::string text = ReadFileBytes(Output("three.txt"));
  EXPECT_EQ(text.find("page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("page 2"), std::string::npos) << text;
  EXPECT_NE(text.find("page 3"), std::string::npos) << text;
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Cache() + WideToUtf8(GetFileMd5(pdf)) + "_3.txt")) << "ranges are not cached";
}

TEST_F(RealRoad, EncryptedPdfAsksForItsPassword) {
  const std::wstring pdf = Pdf("locked.pdf", 1, "pw-secret");
  pdf_.ThreadProc_AddPdfList({pdf});
  ASSERT_EQ(host_.pageCounts[0], kPageCountEncrypted);

  // Closed without a password, then a wrong one: the file fails with its cause and nothing is left.
  for (const auto& [typed, note] : {std::pair{L"", L"未输入密码"}, std::pair{L"wrong", L"密码错误"}}) {
    host_.password = typed;
    host_.progress.clear();
    EXPECT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 0);
    EXPECT_EQ(host_.progress[0].back(), kRowFailed);
    EXPECT_EQ(host_.notes[0], note);
    EXPECT_FALSE(fs::exists(Output("locked.txt")));
    EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
  }

  host_.password = L"pw-secret";
  ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
  EXPECT_NE(ReadFileBytes(Output("locked.txt")).find("page 1"), std::string::npos);
  EXPECT_EQ(host_.passwordAsked.size(), 3u);
  // Neither the text nor the password stays behind in the cache, and the
  // re-saved copy there is still protected.
  const std::string md5 = WideToUtf8(GetFileMd5(pdf));
  EXPECT_FALSE(fs::exists(Cache() + md5 + "_3.txt"));
  for (const auto& entry : fs::directory_iterator(Cache()))
    EXPECT_EQ(ReadFileBytes(entry.path().string()).find("pw-secret"), std::string::npos) << entry.path();
  if (fs::exists(Cache() + md5 + ".pdf")) {
    EXPECT_EQ(testing_support::CountPdfPages(Cache() + md5 + ".pdf"), 0);
  }
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
}

TEST_F(RealRoad, UnreadablePdfFails) {
  testing_support::WriteGarbagePdf(sources_ / "garbage.pdf");
  const std::wstring garbage = WideFromUtf8(sources_ / "garbage.pdf");
  host_.pageCounts[0] = kAllPages;
  pdf_.ThreadProc_AddPdfList({garbage});
  EXPECT_EQ(host_.pageCounts[0], kAllPages) << "no count, no encrypted sign";

  // A refused range fails its row, and so does one beyond the last page, with
  // its reason; the next row is still served.
  const std::wstring good = Pdf("one.pdf", 1);
  host_.ranges[1] = L"4-2";
  host_.ranges[2] = L"5-9";
  EXPECT_EQ(pdf_.ThreadProc_PdfOcr({garbage, good, good, good}), 1);
  EXPECT_EQ(host_.progress[0], std::vector<int>{kRowFailed});
  EXPECT_EQ(host_.notes[0], L"文件无法读取");
  EXPECT_EQ(host_.details[0], L"PDF文件已损坏或无法读取，请重新选择文件!");
  EXPECT_EQ(host_.progress[1], std::vector<int>{kRowFailed});
  EXPECT_EQ(host_.notes[1], kRangeRefusedNote);
  EXPECT_EQ(host_.progress[2], std::vector<int>{kRowFailed});
  EXPECT_EQ(host_.notes[2], kRangeOutsideNote);
  EXPECT_EQ(host_.progress[3], (std::vector<int>{99, 100}));
  EXPECT_EQ(host_.notes[3], L"");
  EXPECT_FALSE(fs::exists(Output("garbage.txt")));
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
}

TEST_F(RealRoad, BlankPageIsAPageWithoutText) {
  testing_support::WritePdfOfLines(sources_ / "blank.pdf", {"page 1", ""});
  const std::wstring pdf = WideFromUtf8(sources_ / "blank.pdf");
  struct BlankCase {
    const char* name;
    int outputType;
    const wchar_t* range;
    const char* output;
  };
  for (const BlankCase& run : {BlankCase{"whole, txt", 1001, kAllPages, "blank.txt"},
                               BlankCase{"range over the blank page, txt", 1001, L"1-2", "blank.txt"},
                               BlankCase{"range over the blank page, docx", 1003, L"1-2", "blank.docx"}}) {
    SCOPED_TRACE(run.name);
    fs::remove(Output(run.output));
    host_.outputType = run.outputType;
    host_.ranges[0] = run.range;
    ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
    EXPECT_EQ(host_.progress[0].back(), 100);
    EXPECT_EQ(host_.notes[0], L"");
    const std::string written = run.outputType == 1001
                                    ? ReadFileBytes(Output(run.output))
                                    : docwright::ReadZipEntry(Output(run.output), "word/document.xml").value_or("");
    EXPECT_NE(written.find("page 1"), std::string::npos) << written;
  }
}

TEST_F(RealRoad, RefusedPageLeavesTheOtherPagesWritten) {
  // The service refuses the page on which it reads "page 2".
  const std::wstring pdf = Pdf("three.pdf", 3);
  const std::string md5 = WideToUtf8(GetFileMd5(pdf));
  for (const int outputType : {1001, 1003}) {
    for (const wchar_t* range : {kAllPages, L"1-3"}) {
      SCOPED_TRACE(std::to_string(outputType) + " " + WideToUtf8(range));
      host_.outputType = outputType;
      host_.ranges[0] = range;
      host_.progress.clear();
      const std::string output = Output(outputType == 1001 ? "three.txt" : "three.docx");
      fs::remove(output);
      ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
      EXPECT_EQ(host_.progress[0].back(), 100);
      EXPECT_EQ(host_.notes[0], L"第2页失败");
      EXPECT_EQ(host_.outputs[0], WideFromUtf8(output));
      const std::string written =
          outputType == 1001 ? ReadFileBytes(output) : docwright::ReadZipEntry(output, "word/document.xml").value_or("");
      EXPECT_NE(written.find("page 1"), std::string::npos) << written;
      EXPECT_LT(written.find("page 1"), written.find("page 3")) << written;
      EXPECT_EQ(written.find("page 2"), std::string::npos) << written;
      EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
    }
  }
  // Recorded for the user, and not kept as the document's whole text.
  EXPECT_NE(ReadFileBytes(out_ / "main.ini").find("three.docx"), std::string::npos);
  for (const char* suffix : {"_1.docx", "_2.docx", "_3.txt"}) EXPECT_FALSE(fs::exists(Cache() + md5 + suffix)) << suffix;
  EXPECT_EQ(usage_.Count(kUsagePdfocr), 8);
}

// A service that refuses every page: nothing is written, and the row says the service
// refused, not that it could not be reached.
TEST_F(RealRoad, EveryPageRefusedSaysTheServiceRefused) {
  const std::wstring pdf = Pdf("two.pdf", 2);
  for (const wchar_t* range : {kAllPages, L"1-2"}) {
    SCOPED_TRACE(WideToUtf8(range));
    host_.ranges[0] = range;
    host_.progress.clear();
    EXPECT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 0);
    EXPECT_EQ(host_.progress[0].back(), kRowFailed);
    EXPECT_EQ(host_.notes[0], L"服务拒绝");
    EXPECT_EQ(host_.details[0], L"识别服务拒绝了这次请求，请稍后重试!");
    EXPECT_FALSE(fs::exists(Output("two.txt")));
  }
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
}

// A file cut short where its second page begins keeps a page tree that names three pages: the
// two it lost are named on the row as failed pages, and the first is written.
TEST_F(RealRoad, TruncatedPdfNamesThePagesItLost) {
  testing_support::WriteTextPdf(sources_ / "whole.pdf", 3);
  const std::string whole = ReadFileBytes(sources_ / "whole.pdf");
  const size_t secondPage = whole.find("7 0 obj");
  ASSERT_NE(secondPage, std::string::npos);
  testing_support::WriteFileBytes(sources_ / "cut.pdf", whole.substr(0, secondPage));
  const std::wstring pdf = WideFromUtf8(sources_ / "cut.pdf");
  ASSERT_EQ(pdf_.ThreadProc_PdfOcr({pdf}), 1);
  EXPECT_EQ(host_.progress[0].back(), 100);
  EXPECT_EQ(host_.notes[0], L"第2、3页失败");
  const std::string text = ReadFileBytes(Output("cut.txt"));
  EXPECT_NE(text.find("page 1"), std::string::npos) << text;
  EXPECT_EQ(PageFilesLeft(), std::vector<std::string>{});
}

}  // namespace
