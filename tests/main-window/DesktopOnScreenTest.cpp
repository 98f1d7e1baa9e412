// The real program on a desktop, driven by X input only. On the common laptop set-up
// (1920 x 1080 at 150%, under openbox) the main window fits the work area and keeps
// its size through a capture; the caption's minimise iconifies it through the window
// manager, with the result window gone meanwhile, and the window manager brings the
// family back in its place. Without a window manager nobody could bring an iconified
// window back, so minimise leaves it where it is. Screenshots of each step are kept
// under the test binaries' "on-screen" folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProgramOnScreen.h"
#include "TextPicture.h"
#include "WindowManager.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

// The window manager's word on a window: "Iconic", "Normal", or empty.
std::string WmState(const std::string& id) {
  std::string text;
  xvfb::Run({"xprop", "-id", id, "WM_STATE"}, &text);
  for (const char* state : {"Iconic", "Normal"})
    if (text.find(std::string("window state: ") + state) != std::string::npos) return state;
  return "";
}

// Whether the window manager lists the window among those a task bar shows.
bool InClientList(const std::string& id) {
  std::string text;
  xvfb::Run({"xprop", "-root", "_NET_CLIENT_LIST"}, &text);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(id));
  for (size_t at = text.find(hex); at != std::string::npos; at = text.find(hex, at + 1)) {
    const char after = at + std::strlen(hex) < text.size() ? text[at + std::strlen(hex)] : '\n';
    if (after == ',' || after == '\n') return true;
  }
  return false;
}

bool SamePlace(const ScreenWindow& a, const ScreenWindow& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The shown window of the program with this id, if it is shown.
bool Shown(RunningProgram& program, const std::string& id, ScreenWindow* found) {
  for (const ScreenWindow& window : program.VisibleWindows()) {
    if (window.id == id) {
      *found = window;
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(DesktopOnScreen, At150PercentFitsTheScreenAndMinimisesAndComesBackThroughTheWindowManager) {
  // 750 layout pixels at 150% would be 1125 on a 1080-pixel screen: the window takes 144%.
  RunningProgram program([] { return testx::StartWindowManager() && testx::SetScreenDpi(144); }, "",
                         ProgramScreen{1920, 1080, 144});
  ASSERT_EQ(program.failure(), "");
  const ScreenWindow main = program.main();
  EXPECT_GE(main.x, 0);
  EXPECT_GE(main.y, 0);
  EXPECT_LE(main.x + main.width, 1920);
  EXPECT_LE(main.y + main.height, 1080);
  program.Screenshot("desktop-150-home");

  ScratchFolder sources;
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({sources / "page.png"}, kStartPageButton));
  // The result window lies over the picture page, below the caption and the tabs (at
  // 144% the page area's edges round a pixel away from the scaled distances).
  ScreenWindow result;
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.id != main.id && window.width == main.width && std::abs(window.height - (main.height - 259 * 144 / 100)) <= 1) {
        result = window;
        return true;
      }
    return false;
  }));
  EXPECT_NEAR(result.y, main.y + 119 * 144 / 100, 1);
  program.Screenshot("desktop-150-picture");

  program.Click(kMinimise);
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return WmState(main.id) == "Iconic"; })) << WmState(main.id);
  EXPECT_TRUE(InClientList(main.id)) << "a task bar could not bring it back";
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return program.VisibleWindows().empty(); }))
      << program.VisibleWindows().size() << " windows of the program stay on the screen";
  program.Screenshot("desktop-150-minimised");

  // Brought back as a task bar does it: an activation request to the window manager.
  xvfb::Run({"xdotool", "windowactivate", main.id});
  ScreenWindow mainBack, resultBack;
  EXPECT_TRUE(RunningProgram::WaitUntil([&] {
    return Shown(program, main.id, &mainBack) && Shown(program, result.id, &resultBack) && SamePlace(mainBack, main) &&
           SamePlace(resultBack, result);
  })) << "main " << mainBack.x << "," << mainBack.y << " " << mainBack.width << "x" << mainBack.height << ", result "
      << resultBack.x << "," << resultBack.y << " " << resultBack.width << "x" << resultBack.height;
  EXPECT_EQ(WmState(main.id), "Normal");
  program.Screenshot("desktop-150-restored");

  // A capture cancelled with Escape gives the main window back at the same size.
  ASSERT_TRUE(program.ClickAndWaitForChange(ModeOption(kCapture)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.WaitForWindowOfSize(1920, 1080)) << "the capture did not show";
  program.Screenshot("desktop-150-capture");
  xvfb::Run({"xdotool", "key", "Escape"});
  EXPECT_TRUE(RunningProgram::WaitUntil([&] { return Shown(program, main.id, &mainBack) && SamePlace(mainBack, main); }))
      << "main " << mainBack.x << "," << mainBack.y << " " << mainBack.width << "x" << mainBack.height;
  program.Screenshot("desktop-150-after-capture");
}

TEST(DesktopOnScreen, WithoutAWindowManagerMinimiseLeavesTheWindowWhereItIs) {
  RunningProgram program;
  ASSERT_EQ(program.failure(), "");
  const ScreenWindow main = program.main();
  program.Click(kMinimise);
  // Clicks are handled in turn: once a tile's click shows, the minimise was handled.
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kBatch)));
  ScreenWindow now;
  EXPECT_TRUE(Shown(program, main.id, &now) && SamePlace(now, main));
}
