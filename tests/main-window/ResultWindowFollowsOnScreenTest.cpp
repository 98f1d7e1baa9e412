// The running program under openbox, driven by X input only: the result window
// lies over the picture page exactly while the page has a picture. Cleaning the
// page takes it away (and the page takes a drop again); after the history dialog,
// and after a capture cancelled with Escape, it is back with its rows, editable
// and copied; maximised, and after a capture from the maximised window, the
// picture is centred in its area. Each step is kept as a screenshot.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "ProgramOnScreen.h"
#include "TextPicture.h"
#include "WindowManager.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

// The result window's own places, from its right and bottom edges: the copy
// button and the first row's text (its panel is 580 wide).
constexpr int kCopyFromRight = 65, kCopyFromBottom = 26;
constexpr int kRowFromPanel = 30, kRowTop = 17;
constexpr int kPanelWidth = 580;
// The picture area's background (the skin's colour of the pane left of the rows).
const char* const kPaneColour = "EDEFF2";

class ResultWindowFollowsThePage : public testing::Test {
 protected:
  ResultWindowFollowsThePage() : program(testx::StartWindowManager) {}
  void SetUp() override { ASSERT_EQ(program.failure(), ""); }

  // The main window: the program's largest visible window.
  ScreenWindow Main() {
    ScreenWindow main;
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width * window.height > main.width * main.height) main = window;
    return main;
  }
  // The result window lies over the main window's page: as wide, 259 less high.
  bool FindResult(ScreenWindow* result) {
    const ScreenWindow main = Main();
    for (const ScreenWindow& window : program.VisibleWindows()) {
      if (window.width == main.width && window.height == main.height - 259) {
        *result = window;
        return true;
      }
    }
    return false;
  }
  bool ResultShown() {
    ScreenWindow result;
    return FindResult(&result);
  }
  // Puts a Z into the first row and copies all rows: what the copy button copied.
  std::string EditAndCopy() {
    ScreenWindow result;
    if (!FindResult(&result)) return "<no result window>";
    program.ClickScreen(result.x + result.width - kPanelWidth + kRowFromPanel, result.y + kRowTop);
    xvfb::Run({"xdotool", "type", "Z"});
    std::string copied;
    RunningProgram::WaitUntil([&] {
      program.ClickScreen(result.x + result.width - kCopyFromRight, result.y + result.height - kCopyFromBottom);
      copied = program.Clipboard();
      return copied.find('Z') != std::string::npos;
    }, 15);
    return copied;
  }
  // The picture is centred in the area left of the rows (within a pixel).
  bool PictureCentred(std::string* seen) {
    ScreenWindow result, ink;
    if (!FindResult(&result)) return false;
    const ScreenWindow area{"", result.x, result.y, result.width - kPanelWidth, result.height};
    if (!RunningProgram::InkBounds(area, kPaneColour, &ink)) return false;
    const int dx = (ink.x + ink.width / 2) - area.width / 2, dy = (ink.y + ink.height / 2) - area.height / 2;
    *seen = "the picture's centre is " + std::to_string(dx) + "," + std::to_string(dy) + " off the area's";
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
  }
  // The rows show the text: the copy button copies it.
  bool Recognised(const std::string& text) {
    return RunningProgram::WaitUntil([&] {
      ScreenWindow result;
      if (!FindResult(&result)) return false;
      program.ClickScreen(result.x + result.width - kCopyFromRight, result.y + result.height - kCopyFromBottom);
      return program.Clipboard().find(text) != std::string::npos;
    }, 60);
  }

  RunningProgram program;
  ScratchFolder sources;
};

}  // namespace

TEST_F(ResultWindowFollowsThePage, CleaningHidesItAndTheHistoryLeavesItEditable) {
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");
  zrocr_pictures::WriteTextPng({"Receipt 4096", "Total 17"}, 36, sources / "again.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStartPageButton));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return ResultShown(); }));
  program.Click(kStart);
  ASSERT_TRUE(Recognised("Invoice 2048"));
  program.Screenshot("follows-recognised");

  program.Click(kClean);
  const bool hidden = RunningProgram::WaitUntil([&] { return !ResultShown(); }, 10);
  program.Screenshot("follows-cleaned");
  ASSERT_TRUE(hidden) << "清空文件 left the result window on the emptied page";
  // Nothing of it is left over the page: a drop reaches the page and shows the picture.
  ASSERT_TRUE(program.DropFiles({sources / "again.png"}, kStartPageButton));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return ResultShown(); }));
  program.Click(kStart);
  ASSERT_TRUE(Recognised("Receipt 4096"));

  program.Click(kHistory);
  ScreenWindow history;
  ASSERT_TRUE(program.WaitForWindowOfSize(540, 600, &history));
  program.Screenshot("follows-history-open");
  program.ClickScreen(history.x + history.width - 22, history.y + 21);  // its ×
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width == 540 && window.height == 600) return false;
    return true;
  }));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return ResultShown(); }, 10));
  const std::string copied = EditAndCopy();
  program.Screenshot("follows-history-closed");
  EXPECT_NE(copied.find('Z'), std::string::npos) << copied;
  EXPECT_NE(copied.find("Total 17"), std::string::npos) << copied;
}

// A picture of some 8000 x 6000 pixels takes a second or more to be made ready; Start,
// clicked as soon as it is chosen, is carried out once it is shown.
TEST_F(ResultWindowFollowsThePage, StartClickedWhileALargePictureIsMadeReadyRecognisesIt) {
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 800, sources / "large.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "large.png"}, kStartPageButton));
  program.Click(kStart);
  const bool recognised = Recognised("Invoice 2048");
  program.Screenshot("follows-start-while-made-ready");
  ASSERT_TRUE(recognised);
}

TEST_F(ResultWindowFollowsThePage, MaximisedAndAfterACaptureCancelledWithEscapeThePictureIsCentredAndEditable) {
  // Text on the screen for the capture to take, where the main window does not hide it.
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "shown.png");
  const pid_t shown = xvfb::Spawn({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/picture_window.py", "20", "20",
                                   sources / "shown.png"}, -1, true);
  ASSERT_GT(shown, 0);
  struct EndShown {
    pid_t pid;
    ~EndShown() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } endShown{shown};
  ASSERT_EQ(xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "capture-test-text"}), 0);

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kCapture)));
  program.Click(kStartPageButton);  // 开始截图
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return program.VisibleWindows().size() == 1 && Main().width == 1280; }));
  xvfb::Run({"xdotool", "mousemove", "25", "25", "mousedown", "1"});
  for (const char* to : {"150", "250", "350"}) xvfb::Run({"xdotool", "mousemove", to, to == std::string("350") ? "285" : to});
  xvfb::Run({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return ResultShown(); }));
  program.Click(kStart);
  ASSERT_TRUE(Recognised("Invoice 2048"));

  program.Click(kMaximise);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return Main().width == 1280 && ResultShown(); }));
  std::string seen;
  const bool centredMaximised = RunningProgram::WaitUntil([&] { return PictureCentred(&seen); }, 10);
  program.Screenshot("follows-maximised");
  EXPECT_TRUE(centredMaximised) << seen;

  program.Key("alt+f");
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return !ResultShown() && program.VisibleWindows().size() == 1; }));
  program.Screenshot("follows-capturing");
  xvfb::Run({"xdotool", "key", "Escape"});
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return ResultShown(); }))
      << "after Escape the result window did not come back";
  EXPECT_EQ(Main().width, 1280) << "the main window came back un-maximised";
  const bool centred = RunningProgram::WaitUntil([&] { return PictureCentred(&seen); }, 10);
  const std::string copied = EditAndCopy();
  program.Screenshot("follows-capture-cancelled");
  EXPECT_TRUE(centred) << seen;
  EXPECT_NE(copied.find('Z'), std::string::npos) << copied;
  EXPECT_NE(copied.find("Total 17"), std::string::npos) << copied;
}
