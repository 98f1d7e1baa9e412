// The real ZROCR, driven by X input, where something fails: a PDF with a blank
// page and one with a page the service refuses each give their output, a
// folder that takes no file and a service that is gone each give their own
// message while a recognised text stays on show to be copied, an error page
// and a huge reply are not told as a network failure, a picture
// whose recognition failed can be recognised again, failed card and PDF
// rows say why, a failed card row never showing another picture's card, a
// merged batch names the pictures its document lacks, and a picture cut
// short, a missing Docwright and a related tool that cannot be downloaded are
// each told for what they are.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include <json/json.h>

#include "PdfFixtures.h"
#include "ProgramOnScreen.h"
#include "TextPicture.h"

namespace fs = std::filesystem;
using namespace on_screen;
using namespace scribon_test;

namespace {

constexpr Spot kBankCardKind{530, 316};  // "银行卡" among the card kinds
constexpr Spot kListRow0{230, 162};      // the first row of a list page, and the next one 55 below
constexpr int kListRowHeight = 55;
constexpr Spot kCardText{790, 300};      // the card text beside the card list
constexpr Spot kCustomPlace{210, 722};   // "自定义" beside "保存位置"
constexpr Spot kCustomFolder{420, 722};  // the folder edit it shows
constexpr Spot kPictureConverter{960, 725};  // "图片格式转换器" in the home page's status bar
// The message box: 360 x 220, its close button in the top right corner.
constexpr int kBoxWidth = 360, kBoxHeight = 220;

class FailuresOnScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(program.failure(), ""); }

  // The worker logs a failure once the message box that tells it has closed.
  bool Logged(const std::string& line) {
    return RunningProgram::WaitUntil(
        [&] { return ReadFile(program.folder() + "/ZROCR.log").find(line) != std::string::npos; }, 10);
  }
  // Waits for the message box, keeps a screenshot of it and closes it.
  bool CloseMessageBox(const std::string& shot) {
    ScreenWindow box;
    if (!program.WaitForWindowOfSize(kBoxWidth, kBoxHeight, &box)) return false;
    program.Screenshot(shot);
    program.ClickScreen(box.x + kBoxWidth - 20, box.y + 20);
    return RunningProgram::WaitUntil([&] {
      for (const ScreenWindow& window : program.VisibleWindows())
        if (window.width == kBoxWidth && window.height == kBoxHeight) return false;
      return true;
    }, 10);
  }

  // The message box came, was closed, and the log says what it told.
  bool Told(const std::string& shot, const std::string& line) { return CloseMessageBox(shot) && Logged(line); }

  // Waits until the log holds the line count times.
  bool LoggedTimes(const std::string& line, size_t count) {
    return RunningProgram::WaitUntil([&] {
      const std::string log = ReadFile(program.folder() + "/ZROCR.log");
      size_t found = 0;
      for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
      return found >= count;
    }, 60);
  }
  // The text the card view shows, copied from it as a person would.
  std::string CardViewText() {
    program.Click(kCardText);
    program.Key("ctrl+a");
    program.Key("ctrl+c");
    return program.Clipboard();
  }
  void ClickRow(int row) { program.Click({kListRow0.x, kListRow0.y + row * kListRowHeight}); }

  RunningProgram program;
  ScratchFolder sources;
};

TEST_F(FailuresOnScreen, BlankAndRefusedPdfPagesStillGiveTheirOutputs) {
  testing_support::WritePdfOfLines(sources / "blank.pdf", {"page 1", ""});
  testing_support::WriteTextPdf(sources / "refused.pdf", 3);
  program.services().SetMode("ocr.refuse", "page 2");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kPdf)));
  ASSERT_TRUE(program.DropFiles({sources / "blank.pdf", sources / "refused.pdf"}, kStartPageButton));
  program.Click(kTxtOption);
  program.Click(kStart);
  auto holds = [&](const std::string& name, const char* text) {
    return fs::exists(sources / name) && ReadFile(sources / name).find(text) != std::string::npos;
  };
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return holds("blank.txt", "page 1") && holds("refused.txt", "page 3"); }, 120));
  const std::string refused = ReadFile(sources / "refused.txt");
  EXPECT_LT(refused.find("page 1"), refused.find("page 3"));
  EXPECT_EQ(refused.find("page 2"), std::string::npos);
  EXPECT_TRUE(Logged(">>第2页识别失败"));
  // Both outputs reach the history, a moment after they are written.
  EXPECT_TRUE(RunningProgram::WaitUntil([&] {
    const std::string history = ReadFile(program.folder() + "/main.ini");
    return history.find(sources / "blank.txt") != std::string::npos &&
           history.find(sources / "refused.txt") != std::string::npos;
  }, 10));
  // The rows read "100%" and "第2页失败".
  program.Screenshot("pdf-blank-and-refused-pages");
}

TEST_F(FailuresOnScreen, AFolderThatTakesNoFileAndAServiceThatIsGoneSayTheirCause) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, sources / "page.png");
  WriteFile(sources / "plain-file", "a file, not a folder");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.AnswerFileDialog("请选择一个文件", sources / "page.png"));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kTxtOption);
  program.Click(kCustomPlace);
  program.Click(kCustomFolder);
  program.Type(sources / "plain-file/out");
  program.Screenshot("custom-folder-typed");
  program.Click(kStart);

  ASSERT_TRUE(Told("output-folder-refused", "失败原因：文件夹“" + sources / "plain-file/out" + "”不存在或无法写入"));
  // The recognised text is still there to be copied.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 20));
  program.Screenshot("output-folder-refused-text-kept");

  // A service that answers and refuses (a signature it does not accept) is not one that is gone.
  program.services().SetMode("ocr.sign_key", "AnotherKeyAnotherKeyAnotherKey00");
  program.Click(kStart);
  ASSERT_TRUE(Told("service-refused", "失败原因：识别服务拒绝了这次请求，请稍后重试!"));

  kill(program.services().pid(), SIGKILL);
  program.Click(kStart);
  ASSERT_TRUE(Told("service-gone", "失败原因：无法连接识别服务，请检查网络后重试!"));
  EXPECT_TRUE(program.Running());
}

// A service that answers, but not with a result, is not one that cannot be reached: an
// error page with status 500 is a refusal, and 30 MiB is a reply that cannot be used.
TEST_F(FailuresOnScreen, AnErrorPageAndAHugeReplyAreNotToldAsANetworkFailure) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, sources / "page.png");
  WriteFile(sources / "error.html", "<html><body><h1>500 Internal Server Error</h1></body></html>");
  WriteFile(sources / "huge.json", std::string(30 << 20, ' '));
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStartPageButton));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kTxtOption);
  program.services().SetMode("ocr.reply", "canned");
  const struct {
    const char* status;
    const char* reply;
    const char* shot;
    const char* cause;
    const char* logged;  // what was wrong with the reply
  } answers[] = {
      {"500", "error.html", "service-error-page", "识别服务拒绝了这次请求，请稍后重试!", "HTTP status 500"},
      {"200", "huge.json", "service-reply-too-large", "识别服务的回复无法读取，请稍后重试!", "a reply larger than 4194304 bytes"},
  };
  for (const auto& answer : answers) {
    program.services().SetMode("ocr.canned_status", answer.status);
    program.services().SetMode("ocr.canned_file", sources / answer.reply);
    program.Click(kStart);
    ASSERT_TRUE(CloseMessageBox(answer.shot));
    EXPECT_TRUE(Logged(std::string("失败原因：") + answer.cause));
    EXPECT_TRUE(Logged(answer.logged));
  }

  const std::string log = ReadFile(program.folder() + "/ZROCR.log");
  EXPECT_EQ(log.find("无法连接"), std::string::npos);
  EXPECT_EQ(log.find("检查网络"), std::string::npos);
  EXPECT_FALSE(fs::exists(sources / "page.txt"));
  EXPECT_TRUE(program.Running());
}

// A picture larger than the result window's working copy (1500 pixels a side) is read
// from that copy: the failure's reshowing must not delete it from under the next start.
TEST_F(FailuresOnScreen, ALargePictureWhoseRecognitionFailedIsRecognisedAtTheNextStart) {
  zrocr_pictures::WriteTextPng({"Invoice 2048 paid in full on the second of May"}, 90, sources / "large.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "large.png"}, kStartPageButton));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kTxtOption);
  program.services().SetMode("ocr.reply", "malformed");
  program.Click(kStart);
  ASSERT_TRUE(CloseMessageBox("large-picture-failed"));

  program.services().SetMode("ocr.reply", "");
  program.Click(kStart);
  EXPECT_TRUE(RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 60));
  program.Screenshot("large-picture-recognised-after-failure");
}

// Card rows that fail say why, and a failed row never shows the card of another picture:
// a picture that holds no field of the kind, then both pictures with the service gone.
TEST_F(FailuresOnScreen, CardRowsSayWhyTheyFailedAndShowNoOtherCard) {
  zrocr_pictures::WriteTextPng({"6222 0000 1111 2222"}, 36, sources / "card.png");
  zrocr_pictures::WriteTextPng({"A note with no card on it"}, 36, sources / "note.png");
  Json::Value fields;
  fields["bank_card_number"] = "6222 0000 1111 2222";
  fields["bank_name"] = "招商银行";
  fields["bank_card_type"] = 1;
  fields["valid_date"] = "12/30";
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;
  program.services().SetMode("ocr.fixture." + Md5Hex(ReadFile(sources / "card.png")), Json::writeString(writer, fields));

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kCard)));
  ASSERT_TRUE(program.ClickAndWaitForChange(kBankCardKind));
  ASSERT_TRUE(program.DropFiles({sources / "card.png", sources / "note.png"}, kStartPageButton));
  program.Click(kStart);
  ASSERT_TRUE(Logged("失败原因：图片上没有识别到文字"));
  EXPECT_TRUE(fs::exists(sources / "card.txt"));
  EXPECT_FALSE(fs::exists(sources / "note.txt"));
  // The rows read "100%" and "没有文字"; the failed row shows why, never the card above it.
  ClickRow(1);
  program.Screenshot("card-row-without-fields");
  const std::string failedRow = CardViewText();
  EXPECT_NE(failedRow.find("图片上没有识别到文字"), std::string::npos) << failedRow;
  EXPECT_EQ(failedRow.find("6222"), std::string::npos) << failedRow;
  ClickRow(0);
  EXPECT_NE(CardViewText().find("银行卡号:6222 0000 1111 2222"), std::string::npos);

  // With the service gone both rows say so, and neither shows the card read before.
  kill(program.services().pid(), SIGKILL);
  program.Click(kStart);
  ASSERT_TRUE(LoggedTimes("失败原因：无法连接识别服务", 2));
  program.Screenshot("card-rows-service-gone");
  for (int row : {0, 1}) {
    ClickRow(row);
    const std::string shown = CardViewText();
    EXPECT_NE(shown.find("无法连接识别服务"), std::string::npos) << row << ": " << shown;
    EXPECT_EQ(shown.find("6222"), std::string::npos) << row << ": " << shown;
  }
  EXPECT_TRUE(program.Running());
  for (const char* member : {"SetInvoiceImage", "AddItem_Invoice", "ThreadProc_InvoiceOcr", "Invoice_FileSaveTo",
                             "GetText_BD_BankCard"}) {
    EXPECT_TRUE(Logged(std::string(">>IN ") + member + "...")) << member;
    EXPECT_TRUE(Logged(std::string(">>OUT ") + member + "...")) << member;
  }
}

// PDF rows that fail say why: a damaged file, a service that refuses every page, and a
// file cut short, whose lost pages are named while its first page is written.
TEST_F(FailuresOnScreen, PdfRowsSayWhyTheyFailed) {
  testing_support::WriteGarbagePdf(sources / "damaged.pdf");
  testing_support::WritePdfOfLines(sources / "refused.pdf", {"refused page one", "refused page two"});
  testing_support::WriteTextPdf(sources / "whole.pdf", 3);
  const std::string whole = ReadFile(sources / "whole.pdf");
  WriteFile(sources / "cut.pdf", whole.substr(0, whole.find("7 0 obj")));
  program.services().SetMode("ocr.refuse", "refused");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kPdf)));
  ASSERT_TRUE(program.DropFiles({sources / "damaged.pdf", sources / "refused.pdf", sources / "cut.pdf"},
                                kStartPageButton));
  program.Click(kTxtOption);
  program.Click(kStart);
  EXPECT_TRUE(Logged("damaged.pdf 失败原因：PDF文件已损坏或无法读取"));
  EXPECT_TRUE(Logged("refused.pdf 失败原因：识别服务拒绝了这次请求"));
  EXPECT_TRUE(Logged(">>第3页识别失败，文件名：" + sources / "cut.pdf"));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return fs::exists(sources / "cut.txt"); }, 60));
  EXPECT_NE(ReadFile(sources / "cut.txt").find("page 1"), std::string::npos);
  EXPECT_FALSE(fs::exists(sources / "damaged.txt"));
  EXPECT_FALSE(fs::exists(sources / "refused.txt"));
  // The rows read "文件无法读取", "服务拒绝" and "第2、3页失败".
  program.Screenshot("pdf-rows-with-their-causes");
  for (const char* member : {"AddItem_PdfOcr", "ThreadProc_AddPdfList", "ThreadProc_PdfOcr", "RenderPdfPages",
                             "PicFileSaveTo_pdf", "DealPdfError"}) {
    EXPECT_TRUE(Logged(std::string(">>IN ") + member + "...")) << member;
    EXPECT_TRUE(Logged(std::string(">>OUT ") + member + "...")) << member;
  }
}

// A merged document that lacks a picture says which, once the run is over.
TEST_F(FailuresOnScreen, AMergedBatchNamesThePictureItsDocumentLacks) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, sources / "first.png");
  WriteFile(sources / "broken.png", "not a picture at all");
  zrocr_pictures::WriteTextPng({"Receipt 4096"}, 36, sources / "third.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kBatch)));
  ASSERT_TRUE(program.DropFiles({sources / "first.png", sources / "broken.png", sources / "third.png"},
                                kStartPageButton));
  program.Click(kTxtOption);
  program.Click(kStart);
  ASSERT_TRUE(Told("merged-batch-lacks-a-picture", "以下1张图片识别失败，合并的文档中没有它们：broken.png"));
  const std::string merged = ReadFile(sources / "first.txt");
  EXPECT_NE(merged.find("Invoice 2048"), std::string::npos);
  EXPECT_NE(merged.find("Receipt 4096"), std::string::npos);
}

// A related tool whose installer cannot be downloaded (the download host has none) says
// so after the click, once its progress row has gone.
TEST_F(FailuresOnScreen, ARelatedToolThatCannotBeDownloadedSaysSo) {
  program.Click(kPictureConverter);
  ASSERT_TRUE(Told("related-tool-download-failed", "related tool installer download failed"));
  EXPECT_TRUE(program.Running());
}

// A picture cut short says so as it is chosen, and without Docwright a Word output and a
// PDF row blame the missing writer, not the picture or the document.
TEST_F(FailuresOnScreen, ACutPictureAndAMissingDocwrightAreToldForWhatTheyAre) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, sources / "page.png");
  const std::string png = ReadFile(sources / "page.png");
  WriteFile(sources / "cut.png", png.substr(0, png.size() / 2));
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "cut.png"}, kStartPageButton));
  ASSERT_TRUE(Told("cut-picture-chosen", "chosen picture cannot be read: " + sources / "cut.png"));

  fs::remove(program.folder() + "/Docwright");
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStart));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kStart);  // a Word document, the page's choice
  ASSERT_TRUE(Told("word-output-without-docwright", "失败原因：文档生成程序无法启动"));

  testing_support::WriteTextPdf(sources / "whole.pdf", 1);
  ASSERT_TRUE(program.ClickAndWaitForChange(ModeOption(kPdf)));
  ASSERT_TRUE(program.DropFiles({sources / "whole.pdf"}, kStartPageButton));
  program.Click(kTxtOption);
  program.Click(kStart);
  EXPECT_TRUE(Logged("whole.pdf 失败原因：文档生成程序无法启动"));
  EXPECT_FALSE(fs::exists(sources / "whole.txt"));
  // The row reads "文档程序无法启动".
  program.Screenshot("pdf-row-without-docwright");
}

}  // namespace
