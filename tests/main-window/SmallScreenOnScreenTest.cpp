// The real program on a common laptop screen: 1366 x 768 with a 40-pixel task bar
// under openbox leaves a work area 728 high, and the main window takes about 97%,
// whether the desktop asks for 100% or 150%. Every page is compared with the same page
// at the window's own size: the skin's one-pixel lines (the caption's separator, the
// buttons' and the drop zone's frames, the list and footer rules) show as often, for
// the window's size, as there; none vanishes and none swells into a bar or a block.
// Screenshots of every page are kept under the test binaries' "on-screen" folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramOnScreen.h"
#include "WindowManager.h"

using namespace on_screen;

namespace {

// The colours the skin draws its one-pixel lines in.
const std::vector<std::string> kLineColours = {
    "7AAAF9",  // the caption's separator between 菜单 and the minimise button
    "D9E0EA",  // the frames of 返回, 添加文件, 清空文件, 历史记录
    "C9D3E0",  // the frame of the picture drop zone
    "E1E7EF",  // list frames and the separator after DOCX
    "E3E8EF",  // the rule above the home page's footer
};

struct Page {
  std::string name;
  Spot click;  // what leads to it from the page before
};

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {"home", {-1, -1}},
      {"single-start", HomeTile(kSingleImage)},
      {"batch-start", ModeOption(kBatch)},
      {"capture-start", ModeOption(kCapture)},
      {"card-kinds", ModeOption(kCard)},
      {"pdf-start", ModeOption(kPdf)},
  };
  return pages;
}

// Each page in turn: its screenshot, and how many pixels of each line colour it shows.
std::vector<std::vector<long>> VisitEveryPage(RunningProgram& program, const std::string& prefix) {
  std::vector<std::vector<long>> counts;
  for (const Page& page : Pages()) {
    SCOPED_TRACE(page.name);
    if (page.click.x >= 0) {
      EXPECT_TRUE(program.ClickAndWaitForChange(page.click));
    }
    program.SettledDigest({0, 0}, {1060, 750});
    program.Screenshot(prefix + "-" + page.name);
    counts.push_back(program.CountColours(kLineColours));
    EXPECT_EQ(counts.back().size(), kLineColours.size());
  }
  return counts;
}

std::vector<std::vector<long>> OwnSizeCounts() {
  RunningProgram program([] { return testx::StartWindowManager(); });
  EXPECT_EQ(program.failure(), "");
  if (!program.failure().empty()) return {};
  return VisitEveryPage(program, "own-size");
}

class SmallScreen : public ::testing::TestWithParam<int> {};

TEST_P(SmallScreen, EveryPageDrawsItsLinesAsAtItsOwnSize) {
  static const std::vector<std::vector<long>> own = OwnSizeCounts();
  ASSERT_EQ(own.size(), Pages().size());
  const int dpi = GetParam() * 96 / 100;
  Taskbar taskbar;
  RunningProgram program(
      [&] { return testx::StartWindowManager() && taskbar.Start(40, 1366, 768) && testx::SetScreenDpi(dpi); }, "",
      ProgramScreen{1366, 768, 97});
  ASSERT_EQ(program.failure(), "");
  EXPECT_LE(program.main().y + program.main().height, 728) << "the window reaches under the task bar";
  const auto fitted = VisitEveryPage(program, "small-screen-" + std::to_string(GetParam()));
  ASSERT_EQ(fitted.size(), own.size());
  for (size_t page = 0; page < own.size(); ++page) {
    for (size_t colour = 0; colour < kLineColours.size() && colour < fitted[page].size(); ++colour) {
      // Lines keep their width and shorten with the window: about 97% of the pixels.
      const double expected = own[page][colour] * 0.97;
      EXPECT_NEAR(fitted[page][colour], expected, expected * 0.1 + 4)
          << Pages()[page].name << ": #" << kLineColours[colour] << " shows " << fitted[page][colour]
          << " pixels, at its own size " << own[page][colour];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AskedScales, SmallScreen, ::testing::Values(100, 150),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
