// Chinese typed through an input method (fcitx5 with pinyin, on the test's own X
// server) into a recognised block of the real program's result window: Ctrl+Space,
// "nihao", Space give "你好" in the block, and the copy of the blocks holds it; with
// no window manager and under openbox.
#include <gtest/gtest.h>

#include <memory>

#include "InputMethodServer.h"
#include "ProgramOnScreen.h"
#include "TextPicture.h"
#include "WindowManager.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

// The first row of the result window's text panel, right of its text: a click there
// puts the caret at the end of the block.
constexpr Spot kFirstBlockEnd{980, 140};
constexpr Spot kTextPanelCorner{480, 119};
constexpr Spot kTextPanelSize{580, 440};
// The first row alone: the input method's own windows show below it.
constexpr Spot kFirstBlockSize{580, 30};

class InputMethodOnScreen : public testing::TestWithParam<bool> {
 protected:
  InputMethodOnScreen()
      : program([this] {
          if (GetParam() && !testx::StartWindowManager()) return false;
          inputMethod = std::make_unique<xvfb::InputMethodServer>(inputMethodFolder.path());
          return inputMethod->ok();
        }) {}
  void SetUp() override { ASSERT_EQ(program.failure(), ""); }

  ScratchFolder inputMethodFolder;
  std::unique_ptr<xvfb::InputMethodServer> inputMethod;
  RunningProgram program;
  ScratchFolder sources;
};

}  // namespace

TEST_P(InputMethodOnScreen, PinyinTypedIntoARecognisedBlockIsInItsCopy) {
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStartPageButton));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kStart);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 60));
  // The "copied" toast goes by itself; it must not be the window the keys reach.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width == 158 && window.height == 42) return false;
    return true;
  }, 10));

  // The pointer over the block colours it; the click then shows the caret in it, and
  // only then does the edit take what the input method composes.
  xvfb::Run({"xdotool", "mousemove", std::to_string(kFirstBlockEnd.x + 1), std::to_string(kFirstBlockEnd.y)});
  const std::string before = program.SettledDigest(kTextPanelCorner, kTextPanelSize, 5);
  program.Click(kFirstBlockEnd);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return program.Digest(kTextPanelCorner, kTextPanelSize) != before; }, 10));

  const std::string untyped = program.Digest(kTextPanelCorner, kFirstBlockSize);
  xvfb::Run({"xdotool", "key", "ctrl+space"});
  xvfb::Run({"xdotool", "type", "--delay", "30", "nihao"});
  const std::string place = GetParam() ? "openbox" : "no-wm";
  program.Screenshot("input-method-block-composing-" + place);
  xvfb::Run({"xdotool", "key", "space"});
  // A click on the copy button takes the focus from the block: only once the block
  // shows what was composed.
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return program.Digest(kTextPanelCorner, kFirstBlockSize) != untyped; }, 20));
  program.Screenshot("input-method-block-typed-" + place);
  const bool copied = RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048你好") != std::string::npos;
  }, 30);
  EXPECT_TRUE(copied) << "the copy holds: " << program.Clipboard();
  EXPECT_NE(program.Clipboard().find("Total 17"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OnScreen, InputMethodOnScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });
