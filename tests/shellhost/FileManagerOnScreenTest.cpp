// The context-menu item in a real file manager: PCManFM under Xvfb and openbox, in
// the test's own home, with the entries --register wrote. A right-click menu on the
// selection shows the extension's item; choosing it starts the registered program
// with the selected paths.
#include <gtest/gtest.h>

#include <spawn.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ShellHost.h"
#include "TestWindows.h"
#include "WindowManager.h"
#include "XvfbSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kScreenRegion = std::string(ZROCR_SOURCE_DIR) + "/tests/main-window/fixtures/screen_region.py";

// PCManFM in a D-Bus session of its own and a process group of its own, so that it
// and the helpers it starts go with it.
class FileManager {
 public:
  explicit FileManager(const fs::path& folder) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{"dbus-run-session", "--", "pcmanfm", folder.string()};
    std::vector<char*> args;
    for (auto& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~FileManager() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

std::vector<std::string> VisibleWindows() {
  std::string ids;
  xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", "pcmanfm"}, &ids);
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
    ASSERT_EQ(shell_host::RunHost({"--register"}), 0);
    ASSERT_TRUE(recorder_.BecomeTheRegisteredProgram());
  }

  // In the folder's window, selects everything in it and opens the selection's menu from
  // the keyboard; the screenshot of the open menu is kept under the name.
  void OpenMenuOnEverything(const std::string& screenshot) {
    ASSERT_TRUE(test_windows::WaitFor([&] { return !VisibleWindows().empty(); }, std::chrono::seconds(60)))
        << "PCManFM shows no window";
    const std::string window = VisibleWindows().front();
    xvfb::Run({"xdotool", "windowactivate", "--sync", window});
    const Geometry place = GeometryOf(window);
    // An empty spot of the folder view takes the keyboard; the selection is then all of it.
    xvfb::Run({"xdotool", "mousemove", std::to_string(place.x + place.width - 30),
               std::to_string(place.y + place.height - 60), "click", "1"});
    xvfb::Run({"xdotool", "key", "ctrl+a"});
    const size_t before = VisibleWindows().size();
    xvfb::Run({"xdotool", "key", "shift+F10"});
    ASSERT_TRUE(test_windows::WaitFor([&] { return VisibleWindows().size() > before; }, std::chrono::seconds(30)))
        << "no menu opened";
    const std::string shots = std::string(ZROCR_TEST_BINARY_DIR) + "/on-screen";
    fs::create_directories(shots);
    xvfb::Run({"/usr/bin/python3", kScreenRegion, "shot", shots + "/" + screenshot + ".png", "0", "0", "1280", "800"});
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
  FileManager manager(work);
  OpenMenuOnEverything("file-manager-folder-menu");
  ChooseTheItem();
  EXPECT_EQ(recorder_.WaitForStart(), std::vector<std::string>{item.string()});
}

TEST_F(FileManagerOnScreen, TwoFilesAtOnceReachTheProgramInOneStart) {
  const fs::path work = Work("files-case");
  std::vector<std::string> items{(work / "扫描 一").string(), (work / "扫描 二").string()};
  for (const std::string& item : items) std::ofstream(item) << "scan";
  FileManager manager(work);
  OpenMenuOnEverything("file-manager-files-menu");
  ChooseTheItem();
  std::vector<std::string> started = recorder_.WaitForStart();
  std::sort(started.begin(), started.end());
  std::sort(items.begin(), items.end());
  EXPECT_EQ(started, items);
}

}  // namespace
