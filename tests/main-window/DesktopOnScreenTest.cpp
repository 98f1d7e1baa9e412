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

// The states a window has asked for, as xprop lists them.
std::string WmStates(const std::string& id) {
  std::string text;
  xvfb::Run({"xprop", "-id", id, "_NET_WM_STATE"}, &text);
  return text;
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

TEST(DesktopOnScreen, TheCaptureCoversTheTaskbar) {
  Taskbar taskbar;
  RunningProgram program([&] { return testx::StartWindowManager() && taskbar.Start(40, 1280, 800); });
  ASSERT_EQ(program.failure(), "");
  constexpr unsigned long kBar = 0x2B2B2B;
  ASSERT_TRUE(RunningProgram::WaitUntil([] { return testx::ScreenPixel(640, 780) == kBar; }, 10))
      << std::hex << testx::ScreenPixel(640, 780);
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kCapture)));
  // The first capture, and one re-armed after the first was cancelled.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    if (round < 3) program.Click(kStartPageButton);
    else program.Key("alt+f");
    ScreenWindow capture;
    ASSERT_TRUE(program.WaitForWindowOfSize(1280, 800, &capture)) << "the capture does not cover the screen";
    // Full screen, which every window manager keeps above its panels (openbox also
    // takes a frameless window of the screen's size as one).
    EXPECT_TRUE(RunningProgram::WaitUntil([&] { return WmStates(capture.id).find("FULLSCREEN") != std::string::npos; }, 5))
        << WmStates(capture.id);
    // The bar shows under the capture's dimming, as every other pixel of the screen.
    unsigned long shown = 0;
    EXPECT_TRUE(RunningProgram::WaitUntil([&] { return (shown = testx::ScreenPixel(640, 780)) != kBar; }, 10))
        << std::hex << "the task bar stays on top: " << shown;
    EXPECT_LT(shown & 0xFF, kBar & 0xFF) << std::hex << shown;
    program.Screenshot("capture-over-taskbar-" + std::to_string(round));
    xvfb::Run({"xdotool", "key", "Escape"});
    ASSERT_TRUE(RunningProgram::WaitUntil([&] { return testx::ScreenPixel(640, 780) == kBar; }, 10));
    // Parked until the next capture, it is no longer full screen.
    EXPECT_TRUE(RunningProgram::WaitUntil([&] { return WmStates(capture.id).find("FULLSCREEN") == std::string::npos; }, 5))
        << WmStates(capture.id);
    EXPECT_TRUE(RunningProgram::WaitUntil([&] {
      for (const ScreenWindow& window : program.VisibleWindows())
        if (window.id == program.main().id) return true;
      return false;
    })) << "the main window did not come back";
  }
}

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

TEST(DesktopOnScreen, At200PercentTheMenuPanelAndAboutTakeTheMainWindowsFittedScale) {
  // 750 layout pixels at 200% would be 1500 on a 1080-pixel screen: the main window takes
  // 144%, and so do the windows opened for it, which alone would fit at 200%.
  RunningProgram program([] { return testx::StartWindowManager() && testx::SetScreenDpi(192); }, "",
                         ProgramScreen{1920, 1080, 144});
  ASSERT_EQ(program.failure(), "");
  ASSERT_EQ(program.main().height, 750 * 144 / 100);
  auto scaled = [](int length) { return length * 144 / 100; };
  program.Click(kMenu);
  ScreenWindow panel;  // "MenuInfo.xml": 118 x 277
  ASSERT_TRUE(program.WaitForWindowOfSize(scaled(118), scaled(277), &panel)) << "the menu panel is not at 144%";
  program.Screenshot("desktop-200-menu");
  // 关于软件, the last item: below an inset of 8, five items of 42 and a separator of 9.
  program.ClickScreen(panel.x + scaled(59), panel.y + scaled(8 + 5 * 42 + 9 + 21));
  EXPECT_TRUE(program.WaitForWindowOfSize(scaled(358), scaled(340))) << "the About window is not at 144%";
  program.Screenshot("desktop-200-about");
}

TEST(DesktopOnScreen, TheUpgradeOfferedAtStartIsCentredOnTheMainWindow) {
  // The offer is opened by the service client's own thread while the program starts.
  RunningProgram program([&program] {
    program.services().SetMode("helm.update.offer", "1");
    return testx::StartWindowManager();
  });
  ASSERT_EQ(program.failure(), "");
  ScreenWindow upgrade;  // "UpGrade.xml": 512 x 322
  ASSERT_TRUE(program.WaitForWindowOfSize(512, 322, &upgrade)) << "no upgrade offer showed";
  const ScreenWindow& main = program.main();
  EXPECT_NEAR(upgrade.x + upgrade.width / 2, main.x + main.width / 2, 1);
  EXPECT_NEAR(upgrade.y + upgrade.height / 2, main.y + main.height / 2, 1);
  program.Screenshot("upgrade-offer-at-start");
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
