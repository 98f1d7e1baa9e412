// A picture dropped on the running program in single-picture mode: the result
// window that shows it, and then the recognised text, stays above the main window
// in the X server's stacking order, with no window manager and under openbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ProgramOnScreen.h"
#include "TextPicture.h"
#include "WindowManager.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

class ResultWindowOnScreen : public testing::TestWithParam<bool> {
 protected:
  ResultWindowOnScreen() : program(GetParam() ? testx::StartWindowManager : std::function<bool()>()) {}
  void SetUp() override { ASSERT_EQ(program.failure(), ""); }

  // The place of a window of the program in the server's stacking order, counted
  // from the bottom; -1 when it is not shown.
  static int StackPlace(const std::vector<unsigned long>& order, const ScreenWindow& window) {
    const auto at = std::find(order.begin(), order.end(), std::stoul(window.id));
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
  }

  // The result window is shown, and stacked above the main window.
  bool ResultAboveMain(std::string* seen) {
    ScreenWindow main, result;
    bool foundMain = false, foundResult = false;
    for (const ScreenWindow& window : program.VisibleWindows()) {
      if (window.width == 1060 && window.height == 750) main = window, foundMain = true;
      if (window.width == 1060 && window.height == 491) result = window, foundResult = true;
    }
    if (!foundMain || !foundResult) {
      *seen = "the main and the result window are not both shown";
      return false;
    }
    const std::vector<unsigned long> order = testx::StackingOrder();
    const int mainPlace = StackPlace(order, main), resultPlace = StackPlace(order, result);
    *seen = "stacked from the bottom: main window " + std::to_string(mainPlace) + ", result window " +
            std::to_string(resultPlace);
    return mainPlace >= 0 && resultPlace > mainPlace;
  }

  RunningProgram program;
  ScratchFolder sources;
};

}  // namespace

TEST_P(ResultWindowOnScreen, StaysAboveTheMainWindowAfterADropAndItsRecognition) {
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStartPageButton));
  std::string seen;
  const bool aboveAfterDrop = RunningProgram::WaitUntil([&] { return ResultAboveMain(&seen); });
  program.Screenshot(std::string("result-after-drop-") + (GetParam() ? "openbox" : "no-wm"));
  ASSERT_TRUE(aboveAfterDrop) << seen;

  // Under a window manager the click raises the main window: its owned result
  // window must come along, or the rows and the copy button stay hidden.
  program.Click(kStart);
  const bool recognised = RunningProgram::WaitUntil([&] {
    program.Click(kResultCopy);
    return program.Clipboard().find("Invoice 2048") != std::string::npos;
  }, 30);
  program.Screenshot(std::string("result-recognised-") + (GetParam() ? "openbox" : "no-wm"));
  EXPECT_TRUE(ResultAboveMain(&seen)) << "after a click on the start button, " << seen;
  EXPECT_TRUE(recognised) << "the copy button did not copy the recognised text";
}

INSTANTIATE_TEST_SUITE_P(OnScreen, ResultWindowOnScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });
