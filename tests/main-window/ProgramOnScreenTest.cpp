// The real ZROCR program driven as a person drives it, each test with its own
// X server, services and program folder: a picture recognised, copied and
// zoomed; a PDF recognised; the menu's update check starting the updater; and
// Escape leaving the program running. Each page is saved as a screenshot under
// the test binaries' "on-screen" folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "PdfFixtures.h"
#include "ProgramOnScreen.h"
#include "TextPicture.h"

namespace fs = std::filesystem;
using namespace on_screen;
using namespace scribon_test;

namespace {

class ProgramOnScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(program.failure(), ""); }

  RunningProgram program;
  ScratchFolder sources;
};

TEST_F(ProgramOnScreen, SingleImageIsRecognisedCopiedAndZoomed) {
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.AnswerFileDialog("请选择一个文件", sources / "page.png"));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));  // the result window over the picture page
  program.Screenshot("single-image-chosen");

  program.Click(kStart);
  // The copy button appears with the recognised rows; what it copies is what they show.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 60));
  EXPECT_NE(program.Clipboard().find("Total 17"), std::string::npos);
  ScreenWindow toast;
  program.Click(kResultCopy);
  EXPECT_TRUE(program.WaitForWindowOfSize(158, 42, &toast));
  program.Screenshot("single-image-copied");
  // The toast goes by itself.
  EXPECT_TRUE(RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width == 158 && window.height == 42) return false;
    return true;
  }, 10));
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return fs::exists(sources / "BJ_page.docx"); }));

  // + draws the picture larger and shows the next percentage; − shows the first again.
  const std::string picture = program.Digest(kPictureAreaCorner, kPictureAreaSize);
  const std::string percent = program.Digest(kZoomPercentCorner, kZoomPercentSize);
  program.Click(kZoomIn);
  EXPECT_TRUE(RunningProgram::WaitUntil([&] {
    return program.Digest(kPictureAreaCorner, kPictureAreaSize) != picture &&
           program.Digest(kZoomPercentCorner, kZoomPercentSize) != percent;
  }, 10));
  program.Screenshot("single-image-zoomed-in");
  program.Click(kZoomOut);
  EXPECT_TRUE(RunningProgram::WaitUntil(
      [&] { return program.Digest(kZoomPercentCorner, kZoomPercentSize) == percent; }, 10));
}

// Lists a two-page PDF in the PDF mode through the file dialog and asks for text.
void ListTwoPagePdf(RunningProgram& program, const std::string& pdf) {
  testing_support::WriteTextPdf(pdf, 2);
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kPdf)));
  // The chosen file is listed by its page-count reader, on a thread of its own, after
  // the dialog has gone: until its row shows, the start button asks for a file instead.
  ASSERT_TRUE(program.ChooseInFileDialog(kStartPageButton, "请选择一个文件", pdf, {30, 145}, {560, 35}))
      << "the PDF was not listed";
  program.Click(kTxtOption);
}

// Waits for the text of both pages in the file.
void ExpectBothPages(RunningProgram& program, const std::string& text) {
  const bool written = RunningProgram::WaitUntil(
      [&] { return fs::exists(text) && ReadFile(text).find("page 2") != std::string::npos; }, 90);
  if (!written) {
    program.Screenshot("pdf-text-missing");
    // The program's log says what it did with the run, its history where the output went.
    for (const char* kept : {"ZROCR.log", "main.ini"}) {
      std::error_code error;
      fs::copy_file(program.folder() + "/" + kept, std::string(ZROCR_TEST_BINARY_DIR) + "/on-screen/pdf-text-missing-" + kept,
                    fs::copy_options::overwrite_existing, error);
    }
  }
  ASSERT_TRUE(written) << text;
  EXPECT_NE(ReadFile(text).find("page 1"), std::string::npos);
}

TEST_F(ProgramOnScreen, PdfIsRecognisedIntoTextBesideIt) {
  ASSERT_NO_FATAL_FAILURE(ListTwoPagePdf(program, sources / "two.pdf"));
  program.Screenshot("pdf-listed");
  program.Click(kStart);
  ExpectBothPages(program, sources / "two.txt");
  program.Screenshot("pdf-done");
}

TEST_F(ProgramOnScreen, AFolderTypedIntoTheFolderDialogTakesTheText) {
  ASSERT_NO_FATAL_FAILURE(ListTwoPagePdf(program, sources / "two.pdf"));
  const std::string chosen = sources / "结果";
  fs::create_directory(chosen);
  ASSERT_TRUE(program.ClickAndWaitForChange(kCustomPlace));
  // The dialog opens on a folder with OK ready: a typed path and Return choose it. Start
  // waits until the folder shows in its field, when the window takes clicks again.
  ASSERT_TRUE(program.ChooseInFileDialog(kChooseFolder, "请选择要保存的文件夹", chosen, {272, 710}, {300, 25}))
      << "the chosen folder was not shown";
  program.Screenshot("pdf-folder-chosen");
  program.Click(kStart);
  ExpectBothPages(program, chosen + "/two.txt");
  EXPECT_FALSE(fs::exists(sources / "two.txt"));
}

TEST_F(ProgramOnScreen, EscapeLeavesTheProgramAndTheMenuStartsTheUpdater) {
  const std::string starts = program.folder() + "/zrupdate-starts.txt";
  // The updater's start with the program comes first.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return fs::exists(starts); }));
  EXPECT_EQ(ReadFile(starts), "-o=zrocr -e=ZROCR -c=zrocr\n");

  program.Key("Escape");
  program.Click(kMenu);
  ScreenWindow menu;
  const bool shown = program.WaitForWindowOfSize(118, 277, &menu);
  if (!shown) program.Screenshot("menu-missing");
  ASSERT_TRUE(shown) << "the program did not answer after Escape";
  program.Screenshot("menu");
  program.ClickScreen(menu.x + 59, menu.y + 28);  // "检查更新", the first item
  EXPECT_TRUE(RunningProgram::WaitUntil(
      [&] { return ReadFile(starts).find("-o=zrocr -e=ZROCR -c=zrocr -m=1\n") != std::string::npos; }));
  EXPECT_TRUE(program.Running());
}

TEST_F(ProgramOnScreen, BatchListsEachPictureOnceAndMergesIntoTheFirstOnesName) {
  zrocr_pictures::WriteTextPng({"Invoice 2048"}, 36, sources / "first.png");
  WriteFile(sources / "broken.png", "not a picture at all");
  zrocr_pictures::WriteTextPng({"Receipt 4096"}, 36, sources / "third.png");

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kBatch)));
  ASSERT_TRUE(program.DropFiles({sources / "first.png", sources / "broken.png", sources / "third.png"}, kStartPageButton));
  ASSERT_TRUE(program.DropFiles({sources / "first.png"}, kStartPageButton));  // already listed
  program.Click(kTxtOption);
  program.Screenshot("batch-listed");
  program.Click(kStart);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    const std::string merged = fs::exists(sources / "first.txt") ? ReadFile(sources / "first.txt") : "";
    return merged.find("Receipt 4096") != std::string::npos;
  }, 120));
  program.Screenshot("batch-done");
  const std::string merged = ReadFile(sources / "first.txt");
  // Each distinct picture once, in list order; the broken one adds nothing.
  EXPECT_EQ(merged.find("Invoice 2048"), merged.rfind("Invoice 2048"));
  EXPECT_LT(merged.find("Invoice 2048"), merged.find("Receipt 4096"));
  EXPECT_FALSE(fs::exists(sources / "third.txt"));
}

}  // namespace

namespace {

// The program folder named with Chinese characters and a space: every path that the
// programs hand to an interface in the ANSI code page (the library loader, the ini
// files, webreq, Docwright's command line, the updater's) must keep its name.
TEST(ProgramInAChineseFolder, StartsRecognisesIntoWordAndStartsTheUpdater) {
  RunningProgram program(nullptr, "\xE7\xA8\x8B\xE5\xBA\x8F \xE6\xB5\x8B\xE8\xAF\x95");  // "程序 测试"
  ASSERT_EQ(program.failure(), "");
  ScratchFolder sources;
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.AnswerFileDialog("请选择一个文件", sources / "page.png"));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kStart);  // Word output, the default
  const bool written = RunningProgram::WaitUntil([&] { return fs::exists(sources / "BJ_page.docx"); }, 60);
  if (!written) program.Screenshot("chinese-folder-word-missing");
  EXPECT_TRUE(written);

  const std::string starts = program.folder() + "/zrupdate-starts.txt";
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return fs::exists(starts); }));
  // The service client loaded webreq too: without it, it would have closed the program.
  EXPECT_TRUE(program.Running());
}

}  // namespace
