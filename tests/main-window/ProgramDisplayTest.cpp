// The real program under a private X server: its main window comes up with the
// skin, a second start ends at once, and Alt+F4 shuts it down cleanly. Without a
// display it says so and ends without writing anything.
#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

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

// A private program folder: the program, links to the libraries, settings, and
// the folders that stand for TMPDIR, XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
void MakeProgramFolder(const ScratchFolder& folder, const ServicesProcess& server) {
  fs::copy_file(std::string(ZROCR_PROGRAM_DIR) + "/ZROCR", folder / "ZROCR");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename().string());
  }
  WriteFile(folder / "settings.ini", SettingsFor(server));
  for (const char* name : {"tmp", "config", "run"}) fs::create_directory(folder / name);
  fs::permissions(folder / "run", fs::perms::owner_all);
}

std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

struct Ended {
  int code = -1;  // -1: still running at the deadline (then killed)
  std::string output;
};

// Runs a program with its output (stdout and stderr) captured, for at most `seconds`.
Ended RunCapturing(const std::vector<std::string>& argv, int seconds) {
  Ended ended;
  int fds[2];
  if (pipe(fds) != 0) return ended;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (pid <= 0) {
    close(fds[0]);
    return ended;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  pollfd readable{fds[0], POLLIN, 0};
  while (poll(&readable, 1, left()) > 0) {
    char buffer[4096];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;  // every writer has gone
    ended.output.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (left() == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return ended;
    }
    usleep(10 * 1000);
  }
  ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

}  // namespace

// Started without a display a person is told why nothing appears, and the run leaves
// nothing behind: no log set-up, no main.ini, no lock of the single instance.
TEST(ProgramDisplay, WithoutDisplayEndsAtOnceWithOneLineAndWritesNothing) {
  ServicesProcess server;
  ScratchFolder folder;
  MakeProgramFolder(folder, server);
  const std::set<std::string> before = FilesUnder(folder.path());

  struct Case {
    const char* what;
    std::string display;  // the env argument that unsets or sets DISPLAY
    std::string line;
  };
  // A display number no server of this machine listens on.
  const std::string missing = ":65001";
  const Case cases[] = {
      {"unset", "--unset=DISPLAY", "ZROCR: DISPLAY is not set; ZROCR needs an X11 display\n"},
      {"not answering", "DISPLAY=" + missing,
       "ZROCR: cannot open X display \"" + missing + "\"; ZROCR needs an X11 display\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto command = ProgramEnvironment(folder);
    // env takes its options before the assignments.
    command.insert(command.begin() + 1, "--unset=ZROCR_HEADLESS");
    command.insert(c.display.starts_with("--") ? command.begin() + 1 : command.end(), c.display);
    command.push_back(folder / "ZROCR");
    const auto started = std::chrono::steady_clock::now();
    const Ended ended = RunCapturing(command, 10);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_NE(ended.code, -1) << "still running after 10 s";
    EXPECT_NE(ended.code, 0);
    EXPECT_EQ(ended.output, c.line);
    EXPECT_EQ(FilesUnder(folder.path()), before);
    RecordProperty(std::string("milliseconds ") + c.what, static_cast<int>(took.count()));
  }
}

// The program's embedded skin archive, made unreadable in the program file: its
// directory's end record (nothing opens), or the local header of one item, named by
// `damage` (the directory reads, that item does not).
void DamageSkinArchive(const std::string& program, const std::string& damage) {
  std::ifstream archiveFile(ZROCR_MAIN_SKIN_ARCHIVE, std::ios::binary);
  const std::string archive((std::istreambuf_iterator<char>(archiveFile)), std::istreambuf_iterator<char>());
  std::fstream file(program, std::ios::binary | std::ios::in | std::ios::out);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t start = bytes.find(archive);
  ASSERT_NE(start, std::string::npos) << "the skin archive is not in the program";
  size_t at = std::string::npos;
  if (damage == "directory") at = start + archive.rfind("PK\x05\x06");
  // An item's local header: its signature, then 26 bytes, then its name.
  for (size_t local = archive.find("PK\x03\x04"); damage != "directory" && local != std::string::npos;
       local = archive.find("PK\x03\x04", local + 4))
    if (archive.compare(local + 30, damage.size(), damage) == 0) at = start + local;
  ASSERT_NE(at, std::string::npos) << damage;
  file.seekp(static_cast<std::streamoff>(at));
  file.write("XXXX", 4);
}

// A program whose skin archive cannot be read says so in one line on standard error and
// in its log, ends with a failure, and leaves no properties file behind: the archive's
// directory, its main layout, or any layout a later window or list row is built from.
TEST(ProgramDisplay, UnreadableSkinArchiveIsReportedAndLeavesNothing) {
  for (const char* damage : {"directory", "zrocr.xml", "messagebox.xml", "listitem_addpic.xml"}) {
    SCOPED_TRACE(damage);
    ServicesProcess server;
    ScratchFolder folder;
    MakeProgramFolder(folder, server);
    DamageSkinArchive(folder / "ZROCR", damage);
    auto command = ProgramEnvironment(folder);
    command.insert(command.begin() + 1, "ZROCR_HEADLESS=1");
    command.push_back(folder / "ZROCR");
    const Ended ended = RunCapturing(command, 30);
    const std::string line =
        "ZROCR: the skin archive inside the program is damaged and cannot be read; reinstall ZROCR\n";
    EXPECT_EQ(ended.code, 3);
    EXPECT_EQ(ended.output, line);
    EXPECT_FALSE(fs::exists(folder / "ZROCR.properties"));
    std::ifstream log(folder / "ZROCR.log");
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(line.substr(0, line.size() - 1)), std::string::npos) << logged;
  }
}

TEST(ProgramDisplay, MainWindowShowsOnceAndClosesWithAltF4) {
  xvfb::Session session;
  ASSERT_TRUE(session.ok());
  ServicesProcess server;
  ScratchFolder folder;
  MakeProgramFolder(folder, server);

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

  // The screen shows the painted window once a screenshot holds more than an empty screen's
  // few bytes; a busy machine may take its time over the first paint.
  const std::string shot = std::string(ZROCR_TEST_BINARY_DIR) + "/main-window-screenshot.png";
  const auto painted = [&shot] {
    std::error_code error;
    return xvfb::Run({"/usr/bin/python3", ZROCR_TEST_FIXTURES "/screenshot.py", shot}) == 0 &&
           fs::file_size(shot, error) > 10000u;
  };
  bool shown = painted();
  for (int i = 0; i < 300 && !shown; ++i) {
    usleep(100 * 1000);
    shown = painted();
  }
  EXPECT_TRUE(shown) << "the screen never showed the painted window";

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
