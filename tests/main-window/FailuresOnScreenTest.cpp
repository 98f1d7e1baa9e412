// The real ZROCR, driven by X input, where something fails: a PDF with a blank
// page and one with a page the service refuses each give their output, a
// folder that takes no file and a service that is gone each give their own
// message while a recognised text stays on show to be copied, and a picture
// whose recognition failed can be recognised again.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "PdfFixtures.h"
#include "ProgramOnScreen.h"
#include "TextPicture.h"

namespace fs = std::filesystem;
using namespace on_screen;
using namespace scribon_test;

namespace {

constexpr Spot kCustomPlace{210, 722};   // "自定义" beside "保存位置"
constexpr Spot kCustomFolder{420, 722};  // the folder edit it shows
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

  ASSERT_TRUE(CloseMessageBox("output-folder-refused"));
  EXPECT_TRUE(Logged("失败原因：文件夹“" + sources / "plain-file/out" + "”不存在或无法写入"));
  // The recognised text is still there to be copied.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 20));
  program.Screenshot("output-folder-refused-text-kept");

  kill(program.services().pid(), SIGKILL);
  program.Click(kStart);
  ASSERT_TRUE(CloseMessageBox("service-gone"));
  EXPECT_TRUE(Logged("失败原因：无法连接识别服务，请检查网络后重试!"));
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

}  // namespace
