// The update window of a real zrupdate process on its own X server, against the
// stand-in update server over TLS: offer, download, unpack over the program folder,
// restart of the product, and packages that are refused with their reason. Screenshots
// are kept for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "XvfbSession.h"

namespace {

using namespace updater_test;

// A bound for a run that fails, never a pause for one that passes.
constexpr int kLongestWaitSeconds = 30;

template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds = kLongestWaitSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The window's place on the screen, from xdotool's shell output.
std::map<std::string, int> WindowGeometry(const std::string& title) {
  std::string ids, shell;
  xvfb::Run({"xdotool", "search", "--name", title}, &ids);
  std::istringstream idLines(ids);
  std::string id;
  std::getline(idLines, id);
  std::map<std::string, int> geometry;
  if (id.empty() || xvfb::Run({"xdotool", "getwindowgeometry", "--shell", id}, &shell) != 0) return geometry;
  std::istringstream lines(shell);
  for (std::string line; std::getline(lines, line);) {
    auto equals = line.find('=');
    if (equals != std::string::npos) geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
  }
  return geometry;
}

// The colour the screen shows at a point, 0xRRGGBB.
unsigned long ScreenPixel(int x, int y) {
  std::string text;
  if (xvfb::Run({"/usr/bin/python3", ZROCR_SOURCE_DIR "/tests/toolkit/screen_pixel.py", std::to_string(x),
                 std::to_string(y)},
                &text) != 0)
    return 0;
  return std::strtoul(text.c_str(), nullptr, 16);
}

void ClickAt(int x, int y) {
  xvfb::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
  xvfb::Run({"xdotool", "click", "1"});
}

void Screenshot(const std::map<std::string, int>& window, const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  EXPECT_EQ(xvfb::Run({"/usr/bin/python3", ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py", path,
                       std::to_string(window.at("X")), std::to_string(window.at("Y")), "400", "446"}),
            0);
}

class UpdateWindowOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ok());
    CopyUpdaterInto(program_);
    fs::create_directories(temp_);
    WriteText(program_ / "settings.ini",
              "[update]\nurl=" + server_.base() + "\nca_file=" + server_.caFile().string() + "\n");
    WriteText(program_ / product_, "#!/bin/sh\n");
    fs::permissions(program_ / product_, fs::perms::owner_all, fs::perm_options::replace);
    WriteText(server_.dataDir() / "zrocr_up.json",
              R"({"update":[{"upver":"9.0.0.1","zipurl":"${BASE}/packages/u.zip","zipsha256":"${SHA256:u.zip}",
                  "type":2,"notify":1,"manual":0,"on":1,
                  "msg":["1. 识别速度提升","2. 修正表格导出的问题","3. 新增英文界面"]}]})");
  }

  std::vector<std::string> Command(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> command{(program_ / "zrupdate").string(), "-o=zrocr", "-e=" + product_, "-c=zrocr"};
    command.insert(command.end(), more.begin(), more.end());
    return command;
  }
  std::vector<std::string> Environment() const {
    return {"TMPDIR=" + temp_.string(), "DISPLAY=" + session_.display()};
  }

  // Starts the updater for the package the server holds; false when its window does not
  // show. The window is painted once its caption band shows the skin's blue.
  bool StartUpdater() {
    updater_ = std::make_unique<RunningProgram>(Command(), Environment());
    if (!WaitFor([&] { return !(window_ = WindowGeometry("Velmora")).empty(); })) return false;
    return WaitFor([&] { return ScreenPixel(At(200, 20).first, At(200, 20).second) == kSkinBlue; });
  }

  std::pair<int, int> At(int x, int y) { return {window_["X"] + x, window_["Y"] + y}; }
  // 立即更新 and 立即重启 take turns in one place; while the download and the unpacking
  // run, the progress shows there instead.
  bool ButtonShows() {
    const unsigned long colour = ScreenPixel(At(45, 380).first, At(45, 380).second);
    return colour == kSkinBlue || colour == kSkinHotBlue;
  }
  void ClickButton() { ClickAt(At(200, 392).first, At(200, 392).second); }
  std::string Log() const { return ReadText(program_ / "zrupdate.log"); }
  // What lies in the program folder, but the updater's own logs.
  std::vector<std::string> ProgramFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(program_)) {
      const std::string name = fs::relative(entry.path(), program_).string();
      if (name.rfind("zrupdate", 0) != 0 || name.find(".log") == std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr unsigned long kSkinBlue = 0x2F7CF6, kSkinHotBlue = 0x4A8EF8;
  xvfb::Session session_;
  UpdateServer server_;
  TempFolder folder_;
  const fs::path program_ = folder_.path() / "program", temp_ = folder_.path() / "tmp";
  const fs::path package_ = server_.dataDir() / "packages" / "u.zip";
  // A name no other process has: the restart ends every process of the product's name.
  const std::string product_ = "zrprod-" + std::to_string(getpid());
  std::unique_ptr<RunningProgram> updater_;
  std::map<std::string, int> window_;
};

// The package lists no folder items, as many packers write it: its folders are made.
TEST_F(UpdateWindowOnScreen, DownloadsInstallsAndRestartsTheProduct) {
  const fs::path marker = folder_.path() / "restarted";
  WriteZip(package_, {{product_, "#!/bin/sh\necho restarted > '" + marker.string() + "'\n"},
                      {"docs/guide/start.txt", "new guide"},
                      {"readme.txt", "new readme"}});
  ASSERT_TRUE(StartUpdater()) << updater_->Output();
  EXPECT_EQ(window_["WIDTH"], 400);
  EXPECT_EQ(window_["HEIGHT"], 446);
  Screenshot(window_, UPDATER_SCREENSHOT);

  // A second updater of the product raises this window through the X server and leaves.
  EXPECT_EQ(RunProgram(Command({"-m=1"}), Environment(), 10), 0);
  EXPECT_FALSE(WindowGeometry("Velmora").empty());

  ASSERT_TRUE(ButtonShows());
  ClickButton();
  ASSERT_TRUE(WaitFor([&] { return Log().find("readme.txt copy ok") != std::string::npos; })) << Log();
  EXPECT_EQ(ReadText(program_ / "readme.txt"), "new readme");
  EXPECT_EQ(ReadText(program_ / "docs" / "guide" / "start.txt"), "new guide");
  // The progress gives way to 立即重启 once the window has the unpacking's result.
  ASSERT_TRUE(WaitFor([&] { return ButtonShows(); })) << Log();
  ClickButton();

  EXPECT_EQ(updater_->Wait(kLongestWaitSeconds), 1) << updater_->Output();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(marker); })) << Log();
  EXPECT_EQ(ReadText(marker), "restarted\n");
  EXPECT_NE(Log().find("APP Exit!"), std::string::npos);
}

// A refused package leaves the program folder as it was, and the window says why.
TEST_F(UpdateWindowOnScreen, RefusedPackagesSayWhy) {
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* reason;  // as the window shows it
  };
  const Case cases[] = {
      {"traversal", [&] { WriteZip(package_, {{"readme.txt", "new"}, {"../escape.txt", "out"}}); },
       "更新包含有程序文件夹以外的路径，已拒绝，程序未改动"},
      {"damaged",
       [&] {
         WriteZip(package_, {{"readme.txt", "new"}, {"big.txt", std::string(20000, 'x')}});
         fs::resize_file(package_, fs::file_size(package_) / 2);
       },
       "更新包已损坏或不完整，程序未改动"},
  };
  WriteText(program_ / "readme.txt", "old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    fs::remove(program_ / "zrupdate.log");
    const std::vector<std::string> before = ProgramFolderEntries();
    ASSERT_TRUE(StartUpdater()) << updater_->Output();
    ClickButton();
    ASSERT_TRUE(WaitFor([&] { return Log().find("the window says: ") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find(std::string("the window says: ") + c.reason), std::string::npos) << Log();
    ASSERT_TRUE(WaitFor([&] { return ButtonShows(); })) << Log();
    Screenshot(window_, (fs::path(UPDATER_SCREENSHOT).parent_path() / "update_refused_").string() + c.what + ".png");
    EXPECT_EQ(ReadText(program_ / "readme.txt"), "old");
    EXPECT_FALSE(fs::exists(folder_.path() / "escape.txt"));
    EXPECT_EQ(ProgramFolderEntries(), before);
    // The close button takes clicks again.
    ClickAt(At(380, 20).first, At(380, 20).second);
    EXPECT_EQ(updater_->Wait(kLongestWaitSeconds), 1) << updater_->Output();
    // The window is gone before the next run looks for one.
    ASSERT_TRUE(WaitFor([&] { return WindowGeometry("Velmora").empty(); }));
  }
}

}  // namespace
