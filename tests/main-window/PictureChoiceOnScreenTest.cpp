// The real ZROCR, driven by X input, while a large picture is made ready to be shown:
// the window answers the pointer while the picture is still decoded, and a picture
// chosen meanwhile is the one that stays on show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ProgramOnScreen.h"
#include "ScreenPixels.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

constexpr Spot kBottomBar{600, 690};  // the main window's own, beside the output options
constexpr Spot kCleanCorner{140, 622};
constexpr Spot kCleanSize{104, 32};

// Processor seconds the process has used so far.
double ProcessorSeconds(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(statFile, stat);
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index)
    if (index >= 14) ticks += std::stod(field);
  return ticks / double(sysconf(_SC_CLK_TCK));
}

TEST(PictureChoiceOnScreen, TheWindowAnswersWhileALargePictureIsPreparedAndTheLastChoiceStays) {
  RunningProgram program;
  ASSERT_EQ(program.failure(), "");
  ScratchFolder pictures;
  const std::string first = pictures / "first.jpg", large = pictures / "large.png", last = pictures / "last.jpg";
  ASSERT_TRUE(WriteHuePicture(first, 640, 480, Hue::kGreen));
  ASSERT_TRUE(WriteHuePicture(large, 9000, 8000, Hue::kBlue));
  ASSERT_TRUE(WriteHuePicture(last, 640, 480, Hue::kRed));
  ScreenPixels screen;
  ASSERT_TRUE(screen.ok());
  const ScreenWindow middle{"", program.main().x + kPictureAreaCorner.x + kPictureAreaSize.x / 2 - 40,
                            program.main().y + kPictureAreaCorner.y + kPictureAreaSize.y / 2 - 40, 80, 80};
  auto shows = [&](Hue hue) { return screen.HueShare(middle, hue) > 0.9; };

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({first}, kStartPageButton));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return shows(Hue::kGreen); }));
  const std::string cleanAtRest = program.Digest(kCleanCorner, kCleanSize);

  // Seconds of decoding for the large picture; the pointer over a button lights it first,
  // and the decoding goes on after that.
  ASSERT_TRUE(program.DropFiles({large}, kBottomBar));
  // The picture before goes as the window takes the drop.
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return !shows(Hue::kGreen); }));
  // Away, then over the button, as a hand moves.
  xvfb::Run({"xdotool", "mousemove", "0", "0"});
  xvfb::Run({"xdotool", "mousemove", std::to_string(program.main().x + kCleanCorner.x + 50),
             std::to_string(program.main().y + kCleanCorner.y + 16)});
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return program.Digest(kCleanCorner, kCleanSize) != cleanAtRest; }));
  const double usedWhenLit = ProcessorSeconds(program.pid());

  // Chosen while the large picture is still prepared: it is the one that stays.
  ASSERT_TRUE(program.DropFiles({last}, kBottomBar));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return shows(Hue::kRed); }));
  double used = ProcessorSeconds(program.pid());
  RunningProgram::WaitUntil([&] {
    usleep(500 * 1000);
    const double now = ProcessorSeconds(program.pid());
    const bool resting = now - used < 0.05;
    used = now;
    return resting;
  }, 60);
  program.Screenshot("picture-choice-last-stays");
  EXPECT_TRUE(shows(Hue::kRed));
  EXPECT_GT(used - usedWhenLit, 0.5) << "the button lit only once the large picture was ready";
}

}  // namespace

TEST(PictureChoiceOnScreen, APictureDroppedOnTheShownOneReplacesIt) {
  RunningProgram program;
  ASSERT_EQ(program.failure(), "");
  ScratchFolder pictures;
  const std::string first = pictures / "first.jpg", second = pictures / "second.jpg";
  ASSERT_TRUE(WriteHuePicture(first, 640, 480, Hue::kGreen));
  ASSERT_TRUE(WriteHuePicture(second, 640, 480, Hue::kRed));
  ScreenPixels screen;
  ASSERT_TRUE(screen.ok());
  const Spot centre{kPictureAreaCorner.x + kPictureAreaSize.x / 2, kPictureAreaCorner.y + kPictureAreaSize.y / 2};
  const ScreenWindow middle{"", program.main().x + centre.x - 40, program.main().y + centre.y - 40, 80, 80};
  auto shows = [&](Hue hue) { return screen.HueShare(middle, hue) > 0.9; };

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({first}, kStartPageButton));
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return shows(Hue::kGreen); }));
  // Onto the picture itself, which the result window shows over the page.
  ASSERT_TRUE(program.DropFiles({second}, centre));
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return shows(Hue::kRed); }, 20)) << "the drop was refused";
  program.Screenshot("picture-dropped-on-picture");
}
