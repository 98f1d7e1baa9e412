// The real program under a private X server: its main window comes up with the
// skin, a second start ends at once, and Alt+F4 shuts it down cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScribonHarness.h"
#include "XvfbSession.h"

namespace fs = std::filesystem;
using namespace scribon_test;

namespace {

std::vector<std::string> ProgramEnvironment(const ScratchFolder& folder) {
  return {"env", "TMPDIR=" + (folder / "tmp"), "XDG_CONFIG_HOME=" + (folder / "config"),
          "XDG_RUNTIME_DIR=" + (folder / "run")};
}

bool WaitForExit(pid_t pid, int* code) {
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    usleep(50 * 1000);
  }
  return false;
}

}  // namespace

TEST(ProgramDisplay, MainWindowShowsOnceAndClosesWithAltF4) {
  xvfb::Session session;
  ASSERT_TRUE(session.ok());
  ServicesProcess server;
  ScratchFolder folder;
  fs::copy_file(std::string(ZROCR_PROGRAM_DIR) + "/ZROCR", folder / "ZROCR");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename().string());
  }
  WriteFile(folder / "settings.ini", SettingsFor(server));
  for (const char* name : {"tmp", "config", "run"}) fs::create_directory(folder / name);
  fs::permissions(folder / "run", fs::perms::owner_all);

  auto command = ProgramEnvironment(folder);
  command.push_back(folder / "ZROCR");
  const pid_t program = xvfb::Spawn(command, -1, true);
  ASSERT_GT(program, 0);
  std::string found;
  ASSERT_EQ(xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "VelmoraOCR"}, &found), 0);
  EXPECT_TRUE(fs::exists(folder / "ZROCR.properties"));

  // A second start while the first runs ends at once, showing nothing.
  const pid_t second = xvfb::Spawn(command, -1, true);
  int secondCode = -1;
  ASSERT_TRUE(WaitForExit(second, &secondCode));
  EXPECT_EQ(secondCode, 0);

  usleep(800 * 1000);
  const std::string shot = std::string(ZROCR_TEST_BINARY_DIR) + "/main-window-screenshot.png";
  EXPECT_EQ(xvfb::Run({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/screenshot.py", shot}), 0);
  EXPECT_GT(fs::file_size(shot), 10000u);

  const std::string window = found.substr(0, found.find('\n'));
  xvfb::Run({"xdotool", "key", "--window", window, "alt+F4"});
  int code = -1;
  if (!WaitForExit(program, &code)) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    FAIL() << "the program did not end on Alt+F4";
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists(folder / "ZROCR.properties"));
  EXPECT_TRUE(fs::exists(folder / "ZROCR.log"));
}
