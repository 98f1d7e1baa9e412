// The real ZROCR under openbox with its file dialog open (another program's window):
// a click on the main window, or Alt+Tab to it, leaves the dialog above the main window
// and with the keyboard, and the dialog still takes a typed choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "ProgramOnScreen.h"
#include "ScreenPixels.h"
#include "WindowManager.h"

using namespace on_screen;
using namespace scribon_test;

namespace {

const std::string kTitle = "请选择一个文件";
constexpr Spot kEmptyPage{200, 250};  // the start page's picture area, left of the moved dialog

// The window ids a root property lists, in its order.
std::vector<unsigned long> RootWindows(const std::string& property) {
  std::string text;
  xvfb::Run({"xprop", "-root", property}, &text);
  std::vector<unsigned long> windows;
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
    windows.push_back(std::stoul(text.substr(at), nullptr, 16));
  return windows;
}

std::string Described(const std::vector<unsigned long>& windows) {
  std::ostringstream text;
  for (unsigned long window : windows) text << std::hex << "0x" << window << " ";
  return text.str();
}

}  // namespace

TEST(ChooserOnScreen, TheFileDialogStaysAboveTheMainWindowWithTheKeyboardAndTakesTheChoice) {
  RunningProgram program(testx::StartWindowManager);
  ASSERT_EQ(program.failure(), "");
  ScratchFolder pictures;
  const std::string picture = pictures / "chosen.png";
  ASSERT_TRUE(WriteHuePicture(picture, 640, 480, Hue::kGreen));
  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kStartPageButton);
  std::string found;
  ASSERT_EQ(xvfb::Run({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", kTitle}, &found), 0);
  const std::string dialogId = found.substr(0, found.find('\n'));
  const unsigned long dialog = std::stoul(dialogId), main = std::stoul(program.main().id);

  // Moved aside, as a person moves it to see the window behind.
  xvfb::Run({"xdotool", "windowmove", dialogId, "700", "420"});
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    std::string place;
    xvfb::Run({"xdotool", "getwindowgeometry", dialogId}, &place);
    return place.find("Position: 70") != std::string::npos;
  }, 10));
  const auto aboveWithTheKeyboard = [&] {
    const std::vector<unsigned long> stacking = RootWindows("_NET_CLIENT_LIST_STACKING");
    const auto dialogAt = std::find(stacking.begin(), stacking.end(), dialog);
    const auto mainAt = std::find(stacking.begin(), stacking.end(), main);
    return dialogAt != stacking.end() && mainAt != stacking.end() && dialogAt > mainAt &&
           RootWindows("_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{dialog};
  };
  ASSERT_TRUE(RunningProgram::WaitUntil(aboveWithTheKeyboard, 10));

  const std::vector<std::pair<const char*, std::function<void()>>> steps{
      {"a click on the main window", [&] { program.Click(kEmptyPage); }},
      {"Alt+Tab", [] { xvfb::Run({"xdotool", "key", "alt+Tab"}); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    // The window manager has raised and focused the main window, or chosen another one.
    ASSERT_TRUE(testx::WindowManagerCaughtUp());
    EXPECT_TRUE(RunningProgram::WaitUntil(aboveWithTheKeyboard, 10))
        << std::hex << "dialog 0x" << dialog << ", main window 0x" << main << "; stacked "
        << Described(RootWindows("_NET_CLIENT_LIST_STACKING")) << "; active "
        << Described(RootWindows("_NET_ACTIVE_WINDOW"));
  }
  program.Screenshot("chooser-above-main-window");

  // Typed without giving it the keyboard first: it has it.
  ASSERT_TRUE(program.TypeIntoFileDialog(kTitle, picture));
  EXPECT_TRUE(program.WaitForWindowOfSize(1060, 491)) << "the chosen picture did not show";
}
