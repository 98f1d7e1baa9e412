// The real program on the common laptop set-up (1920 x 1080 under openbox with a
// 40-pixel task bar) while the desktop's scale goes 150% -> 100% -> 150% -> 100%
// and back once more. At 150% the main window is fitted to the work area (138%), at
// 100% it has its skin's size: every visit to a scale gives the same size, however
// often the scale changes, and so does the dialog it has open. A mode tile the
// pointer raised before the change sinks back to its new place. Screenshots of each
// step are kept under the test binaries' "on-screen" folder.
#include <gtest/gtest.h>

#include <string>

#include "ProgramOnScreen.h"
#include "WindowManager.h"

using namespace on_screen;

namespace {

constexpr int kFitted = 138;  // 750 x 1.38 = 1035 of the 1040 pixels above the task bar
// The row of mode tiles on the home page.
constexpr Spot kTilesCorner{40, 300};
constexpr Spot kTilesSize{980, 270};
// "history.xml": 540 x 600.
constexpr int kHistoryWidth = 540, kHistoryHeight = 600;

std::string Size(const ScreenWindow& window) {
  return std::to_string(window.width) + " x " + std::to_string(window.height);
}

// Sets the desktop's scale and waits for the main window to take its size at `scale`.
void ChangeScale(RunningProgram& program, int dpi, int scale, const std::string& step) {
  SCOPED_TRACE(step);
  ASSERT_TRUE(testx::SetScreenDpi(dpi));
  ScreenWindow main;
  EXPECT_TRUE(program.FollowMainWindow(scale, &main))
      << "the main window is " << Size(main) << ", not " << 1060 * scale / 100 << " x " << 750 * scale / 100;
  program.Screenshot("scale-changes-" + step);
}

}  // namespace

TEST(ScaleChangesOnScreen, EveryRoundTripGivesTheSameSizesAtTheSameScale) {
  Taskbar taskbar;
  RunningProgram program(
      [&] { return testx::StartWindowManager() && taskbar.Start(40, 1920, 1080) && testx::SetScreenDpi(144); }, "",
      ProgramScreen{1920, 1080, kFitted});
  ASSERT_EQ(program.failure(), "");
  auto pointAway = [] { xvfb::Run({"xdotool", "mousemove", "960", "1060"}); };  // over the task bar
  pointAway();
  const std::string tilesAt150 = program.SettledDigest(kTilesCorner, kTilesSize);
  program.Screenshot("scale-changes-150");

  ChangeScale(program, 96, 100, "100");
  // The pointer raises a tile at 100%; the scale changes under it.
  const std::string resting = program.SettledDigest(kTilesCorner, kTilesSize);
  program.PointAt(HomeTile(kPdf));
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return program.Digest(kTilesCorner, kTilesSize) != resting; }, 10))
      << "the tile did not rise";
  ChangeScale(program, 144, kFitted, "150-again");
  pointAway();
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return program.Digest(kTilesCorner, kTilesSize) == tilesAt150; }, 10))
      << "the tiles do not stand as before the changes";
  program.Screenshot("scale-changes-150-tile-left");
  ChangeScale(program, 96, 100, "100-again");

  // A dialog open through the changes: the history of a mode, owned by the main window.
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kHistory);
  ASSERT_TRUE(program.WaitForWindowOfSize(kHistoryWidth, kHistoryHeight)) << "the history did not show";
  struct Visit {
    int dpi, scale;
    const char* step;
  };
  for (const Visit& visit : {Visit{144, kFitted, "150-history"}, Visit{96, 100, "100-history"}}) {
    ChangeScale(program, visit.dpi, visit.scale, visit.step);
    EXPECT_TRUE(program.WaitForWindowOfSize(kHistoryWidth * visit.scale / 100, kHistoryHeight * visit.scale / 100))
        << "the history is not at " << visit.scale << "%";
  }
}
