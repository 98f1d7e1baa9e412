// The context-menu item in the real file managers: PCManFM, Thunar and Nemo under Xvfb
// and openbox, in the test's own home, with the entries --register wrote. The menu of
// a selection shows the extension's item with its picture; choosing it starts the
// registered program with the selected paths. And the window the host shows when a
// file manager offers the item for something the extension does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <fstream>
#include <sstream>

#include "FileManagerProcess.h"
#include "ShellHost.h"
#include "TestWindows.h"
#include "WindowManager.h"
#include "XvfbSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kScreenRegion = std::string(ZROCR_SOURCE_DIR) + "/tests/main-window/fixtures/screen_region.py";

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

const std::string kFindIcon = ZROCR_TEST_FIXTURES "/find_icon.py";

std::vector<std::string> VisibleWindows(const std::string& windowClass = "pcmanfm") {
  std::string ids;
  xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", windowClass}, &ids);
  std::istringstream lines(ids);
  std::vector<std::string> windows;
  for (std::string id; lines >> id;) windows.push_back(id);
  return windows;
}

Geometry GeometryOf(const std::string& window) {
  std::string text;
  xvfb::Run({"xdotool", "getwindowgeometry", "--shell", window}, &text);
  Geometry geometry;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const int value = std::atoi(line.c_str() + equals + 1);
    const std::string key = line.substr(0, equals);
    if (key == "X") geometry.x = value;
    if (key == "Y") geometry.y = value;
    if (key == "WIDTH") geometry.width = value;
    if (key == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

class FileManagerOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    ASSERT_TRUE(testx::StartWindowManager());
    // Menu pictures on, as a desktop that shows them sets it (GTK's default is off).
    const fs::path gtk = fs::path(std::getenv("XDG_CONFIG_HOME")) / "gtk-3.0";
    fs::create_directories(gtk);
    std::ofstream(gtk / "settings.ini") << "[Settings]\ngtk-menu-images=true\n";
    ASSERT_EQ(shell_host::RunHost({"--register"}), 0);
    ASSERT_TRUE(recorder_.BecomeTheRegisteredProgram());
  }

  static void Screenshot(const std::string& name) {
    const std::string shots = std::string(ZROCR_TEST_BINARY_DIR) + "/on-screen";
    fs::create_directories(shots);
    xvfb::Run({"/usr/bin/python3", kScreenRegion, "shot", shots + "/" + name + ".png", "0", "0", "1280", "800"});
  }

  // Opens a menu with the keys or mouse button given to xdotool; its window, or empty
  // when none opened in time.
  static std::string OpenMenu(const std::string& windowClass, const std::vector<std::string>& how) {
    const std::vector<std::string> before = VisibleWindows(windowClass);
    xvfb::Run(how);
    std::string opened;
    test_windows::WaitFor(
        [&] {
          for (const std::string& id : VisibleWindows(windowClass))
            if (std::find(before.begin(), before.end(), id) == before.end()) opened = id;
          return !opened.empty();
        },
        std::chrono::seconds(5));
    return opened;
  }

  static void CloseMenu(const std::string& windowClass, const std::string& menu) {
    xvfb::Run({"xdotool", "key", "Escape"});
    test_windows::WaitFor([&] {
      const std::vector<std::string> shown = VisibleWindows(windowClass);
      return std::find(shown.begin(), shown.end(), menu) == shown.end();
    });
  }

  // In the folder's window, selects everything in it and opens the selection's menu from
  // the keyboard; the screenshot of the open menu is kept under the name (when one is
  // given). *menu: the menu's window.
  // The window shows before its view lists the folder, and a selection made before that
  // is empty; the menu of an empty selection is the folder's own (or none), whose height
  // is measured first. The selection is made again until the menu that opens is another.
  void OpenMenuOnEverything(const std::string& windowClass, const std::string& screenshot,
                            std::string* menu = nullptr) {
    ASSERT_TRUE(test_windows::WaitFor([&] { return !VisibleWindows(windowClass).empty(); },
                                      std::chrono::seconds(60)))
        << windowClass << " shows no window";
    const std::string window = VisibleWindows(windowClass).front();
    xvfb::Run({"xdotool", "windowactivate", "--sync", window});
    const Geometry place = GeometryOf(window);
    // A right click on an empty spot of the folder view opens the folder's menu, and
    // leaves the view with the keyboard and nothing selected.
    const std::string emptySpotX = std::to_string(place.x + place.width - 30);
    const std::string emptySpotY = std::to_string(place.y + place.height - 60);
    std::string opened;
    ASSERT_TRUE(test_windows::WaitFor(
        [&] {
          opened = OpenMenu(windowClass, {"xdotool", "mousemove", emptySpotX, emptySpotY, "click", "3"});
          return !opened.empty();
        },
        std::chrono::seconds(60)))
        << "the folder view opens no menu";
    const int folderMenuHeight = GeometryOf(opened).height;
    CloseMenu(windowClass, opened);
    ASSERT_TRUE(test_windows::WaitFor(
        [&] {
          xvfb::Run({"xdotool", "key", "ctrl+a"});
          opened = OpenMenu(windowClass, {"xdotool", "key", "shift+F10"});
          if (!opened.empty() && GeometryOf(opened).height != folderMenuHeight) return true;
          if (!opened.empty()) CloseMenu(windowClass, opened);
          return false;
        },
        std::chrono::seconds(60)))
        << "no menu of the selection opened";
    if (!screenshot.empty()) Screenshot(screenshot);
    if (menu) *menu = opened;
  }

  // Where the menu shows the item's picture; false when it does not.
  static bool FindTheItemsPicture(const std::string& menu, int* x, int* y) {
    const fs::path picture = fs::path(std::getenv("HOME")) / ".local/share/icons/hicolor/16x16/apps/zrocrmenu64.png";
    const Geometry place = GeometryOf(menu);
    std::string spot;
    xvfb::Run({"/usr/bin/python3", kFindIcon, picture.string(), std::to_string(place.x), std::to_string(place.y),
               std::to_string(place.width), std::to_string(place.height)},
              &spot);
    return std::sscanf(spot.c_str(), "%d %d", x, y) == 2;
  }

  // The item stands just above "Properties", the menu's last item.
  void ChooseTheItem() { xvfb::Run({"xdotool", "key", "Up", "Up", "Return"}); }

  fs::path Work(const std::string& name) {
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / name;
    fs::create_directories(folder);
    return folder;
  }

  xvfb::Session server_;
  shell_host::StartRecorder recorder_{fs::path(std::getenv("TMPDIR")) / "recorder"};
};

TEST_F(FileManagerOnScreen, AFoldersMenuStartsTheProgramWithTheFolder) {
  const fs::path work = Work("folder-case");
  const fs::path item = work / "测试 图片 1";
  fs::create_directories(item);
  shell_host::FileManagerProcess manager({"pcmanfm", work.string()});
  OpenMenuOnEverything("pcmanfm", "file-manager-folder-menu");
  ChooseTheItem();
  EXPECT_EQ(recorder_.WaitForStart(), std::vector<std::string>{item.string()});
}

TEST_F(FileManagerOnScreen, TwoFilesAtOnceReachTheProgramInOneStart) {
  const fs::path work = Work("files-case");
  std::vector<std::string> items{(work / "扫描 一").string(), (work / "扫描 二").string()};
  for (const std::string& item : items) std::ofstream(item) << "scan";
  shell_host::FileManagerProcess manager({"pcmanfm", work.string()});
  OpenMenuOnEverything("pcmanfm", "file-manager-files-menu");
  ChooseTheItem();
  std::vector<std::string> started = recorder_.WaitForStart();
  std::sort(started.begin(), started.end());
  std::sort(items.begin(), items.end());
  EXPECT_EQ(started, items);
}

struct ManagerCase {
  const char* name;
  std::vector<std::string> command;  // the folder is added
  const char* windowClass;
};

void PrintTo(const ManagerCase& manager, std::ostream* out) { *out << manager.name; }

class EachFileManager : public FileManagerOnScreen, public ::testing::WithParamInterface<ManagerCase> {
 protected:
  // Opens the folder in the file manager, selects everything in it and clicks the item
  // that shows the extension's picture in the selection's menu; the menu's screenshot
  // is kept under the file manager's name and `screenshot`.
  void ChooseTheItemOnEverythingIn(const fs::path& work, const std::string& screenshot) {
    std::vector<std::string> command = GetParam().command;
    command.push_back(work.string());
    manager_ = std::make_unique<shell_host::FileManagerProcess>(command);
    ASSERT_TRUE(manager_->started());
    std::string menu;
    OpenMenuOnEverything(GetParam().windowClass, "", &menu);
    ASSERT_FALSE(menu.empty());
    int x = 0, y = 0;
    // The menu window shows before its items are drawn.
    const bool found =
        test_windows::WaitFor([&] { return FindTheItemsPicture(menu, &x, &y); }, std::chrono::seconds(15));
    Screenshot(std::string(GetParam().name) + "-" + screenshot);
    ASSERT_TRUE(found) << "the menu shows no item with the extension's picture";
    xvfb::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  std::unique_ptr<shell_host::FileManagerProcess> manager_;
};

TEST_P(EachFileManager, TwoFoldersShowTheItemWithItsPictureAndChoosingItStartsTheProgram) {
  const fs::path work = Work("two-folders");
  std::vector<std::string> items{(work / "扫描 一").string(), (work / "扫描 二").string()};
  for (const std::string& item : items) fs::create_directories(item);
  ASSERT_NO_FATAL_FAILURE(ChooseTheItemOnEverythingIn(work, "two-folders-menu"));
  std::vector<std::string> started = recorder_.WaitForStart();
  std::sort(started.begin(), started.end());
  std::sort(items.begin(), items.end());
  EXPECT_EQ(started, items);
}

INSTANTIATE_TEST_SUITE_P(RealFileManagers, EachFileManager,
                         ::testing::Values(ManagerCase{"pcmanfm", {"pcmanfm"}, "pcmanfm"},
                                           ManagerCase{"thunar", {"thunar"}, "thunar"},
                                           ManagerCase{"nemo", {"nemo"}, "nemo"}),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

// Thunar and Nemo offer the item for a folder named like a file with an extension;
// the extension takes no such item, and the person who chose it is told so in a window
// that says which items it works on.
class OfferedForADottedFolder : public EachFileManager {};

bool MessageWindowGone() {
  std::string window;
  xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", shell_host::kTitle}, &window);
  return window.empty();
}

// The host's message window, once it shows; empty when none came.
std::string MessageWindow() {
  std::string window;
  test_windows::WaitFor(
      [&] {
        xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", shell_host::kTitle}, &window);
        return !window.empty();
      },
      std::chrono::seconds(30));
  return window.substr(0, window.find('\n'));
}

// What the window says, as its program was given it.
std::string WhatTheWindowSays(const std::string& window) {
  std::string pid;
  xvfb::Run({"xdotool", "getwindowpid", window}, &pid);
  std::ifstream commandLine("/proc/" + std::to_string(std::atoi(pid.c_str())) + "/cmdline", std::ios::binary);
  std::stringstream said;
  said << commandLine.rdbuf();
  return said.str();
}

void ExpectItSaysWhichItemsTheItemWorksOn(const std::string& said) {
  EXPECT_NE(said.find("只适用于文件夹和名称不带扩展名的文件"), std::string::npos) << said;
  EXPECT_NE(said.find("“扫描件.2024”以“.2024”结尾"), std::string::npos) << said;
}

TEST_P(OfferedForADottedFolder, ChoosingTheItemShowsWhichItemsItWorksOn) {
  const fs::path work = Work("dotted");
  fs::create_directories(work / "扫描件.2024");
  ASSERT_NO_FATAL_FAILURE(ChooseTheItemOnEverythingIn(work, "dotted-folder-menu"));
  const std::string window = MessageWindow();
  Screenshot(std::string(GetParam().name) + "-dotted-folder-message");
  ASSERT_FALSE(window.empty()) << "no message window";
  ExpectItSaysWhichItemsTheItemWorksOn(WhatTheWindowSays(window));
  xvfb::Run({"xdotool", "windowactivate", "--sync", window, "key", "Return"});
  EXPECT_TRUE(test_windows::WaitFor([&] { return MessageWindowGone(); }));
  EXPECT_EQ(recorder_.Starts(), 0) << "nothing is started";
}

INSTANTIATE_TEST_SUITE_P(RealFileManagers, OfferedForADottedFolder,
                         ::testing::Values(ManagerCase{"thunar", {"thunar"}, "thunar"},
                                           ManagerCase{"nemo", {"nemo"}, "nemo"}),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

TEST_F(FileManagerOnScreen, ADottedFolderGetsAWindowSayingWhichItemsTheItemWorksOn) {
  const fs::path folder = Work("dotted") / "扫描件.2024";
  fs::create_directories(folder);
  // The message window's program finds no session bus to start one of its own.
  const pid_t host = xvfb::Spawn({"env", "DBUS_SESSION_BUS_ADDRESS=disabled:", "NO_AT_BRIDGE=1",
                                  ZROCR_PROGRAM_DIR "/zrocrmenu-host", "--invoke", folder.string()},
                                 -1, true);
  ASSERT_GT(host, 0);
  const std::string window = MessageWindow();
  Screenshot("host-dotted-folder-message");
  ASSERT_FALSE(window.empty()) << "no message window";
  ExpectItSaysWhichItemsTheItemWorksOn(WhatTheWindowSays(window));

  xvfb::Run({"xdotool", "windowactivate", "--sync", window, "key", "Return"});
  int status = 0;
  ASSERT_TRUE(test_windows::WaitFor([&] { return waitpid(host, &status, WNOHANG) == host; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(recorder_.Starts(), 0) << "nothing is started";
}

}  // namespace
