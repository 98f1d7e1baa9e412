#include "ProgramOnScreen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace scribon_test;

namespace on_screen {

namespace {

const std::string kScreenRegion = std::string(ZROCR_TEST_FIXTURES) + "/screen_region.py";

ScreenWindow Geometry(const std::string& id) {
  ScreenWindow window;
  window.id = id;
  std::string text;
  xvfb::Run({"xdotool", "getwindowgeometry", "--shell", id}, &text);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") window.x = value;
    if (key == "Y") window.y = value;
    if (key == "WIDTH") window.width = value;
    if (key == "HEIGHT") window.height = value;
  }
  return window;
}

// What is typed into a GTK file dialog's location field for a path. Typed characters
// beyond ASCII get lost on a busy machine: xdotool binds each to a spare key for its
// one press and frees the key before GTK has read it, and the field's completion,
// arriving while the name is typed, resets the input method's code-point entry. Such
// a path is typed as a file URI, all ASCII, with a folder's closing slash (without
// it, GTK takes the escaped last name literally).
std::string LocationText(const std::string& path) {
  if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return path;
  std::string uri = "file://";
  for (const unsigned char c : path) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    const bool plain = std::isalnum(c) || std::strchr("/-._~", c);
    uri += plain && c != 0 ? std::string(1, static_cast<char>(c)) : std::string(escaped);
  }
  std::error_code error;
  if (fs::is_directory(path, error) && uri.back() != '/') uri += '/';
  return uri;
}

// A person sees the screen when a step with a file dialog fails; the test's output
// says which step.
bool FileDialogFailed(RunningProgram& program, const std::string& title, const char* step) {
  std::fprintf(stderr, "file dialog \"%s\": %s\n", title.c_str(), step);
  program.Screenshot("file-dialog-failed");
  return false;
}

}  // namespace

Spot HomeTile(int mode) { return {138 + mode * 196, 436}; }
Spot ModeOption(int mode) { return {187 + mode * 142, 88}; }

RunningProgram::RunningProgram(const std::function<bool()>& onServer, const std::string& folderName,
                               const ProgramScreen& screen)
    : screen_(screen),
      session_(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24"),
      folder_(folderName.empty() ? program_.path() : program_.path() + "/" + folderName) {
  fs::create_directories(folder_);
  if (!session_.ok()) {
    failure_ = "no X server";
    return;
  }
  if (onServer && !onServer()) {
    failure_ = "the X server could not be prepared";
    return;
  }
  const std::string bin = ZROCR_PROGRAM_DIR;
  // Copied, not linked: the program folder is the folder of the running file.
  fs::copy_file(bin + "/ZROCR", folder() + "/ZROCR");
  for (const auto& entry : fs::directory_iterator(bin)) {
    if (entry.path().extension() == ".so" || entry.path().filename() == "Docwright")
      fs::create_symlink(entry.path(), folder() + "/" + entry.path().filename().string());
  }
  // The real updater, behind a note of each start: it may end before anyone can look.
  fs::copy_file(bin + "/zrupdate", folder() + "/zrupdate.program");
  WriteFile(folder() + "/zrupdate",
            "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/zrupdate-starts.txt\"\n"
            "exec \"$(dirname \"$0\")/zrupdate.program\" \"$@\"\n");
  fs::permissions(folder() + "/zrupdate", fs::perms::owner_all);
  const std::string url = services_.url();
  WriteFile(folder() + "/settings.ini",
            "[ocr]\nurl=" + url + "\n[service]\nurl=" + url + "\n[tools]\nurl=" + url + "\n");
  for (const char* name : {"tmp", "config", "run", "home"}) fs::create_directory(folder() + "/" + name);
  fs::permissions(folder() + "/run", fs::perms::owner_all);

  // A home of its own keeps the file dialog's recent files to this test.
  pid_ = xvfb::Spawn({"env", "HOME=" + folder() + "/home", "TMPDIR=" + folder() + "/tmp", "XDG_CONFIG_HOME=" + folder() + "/config",
                      "XDG_RUNTIME_DIR=" + folder() + "/run", folder() + "/ZROCR"},
                     -1, true);
  std::string found;
  if (pid_ <= 0 ||
      xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "VelmoraOCR"}, &found) != 0) {
    failure_ = "the main window did not show";
    return;
  }
  // The window may still be placed after it is first shown: clicks are aimed only once
  // two readings a little apart agree.
  main_.id = found.substr(0, found.find('\n'));
  main_ = SettledMainWindow();
  if (main_.width != Scaled(1060) || main_.height != Scaled(750))
    failure_ = "the main window is " + std::to_string(main_.width) + " x " + std::to_string(main_.height) + ", not 1060 x 750 at " +
               std::to_string(screen_.scale) + "%";
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

ScreenWindow RunningProgram::SettledMainWindow() {
  ScreenWindow last = Geometry(main_.id);
  WaitUntil([&] {
    const ScreenWindow now = Geometry(main_.id);
    const bool settled = now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height;
    last = now;
    return settled;
  }, 10);
  return last;
}

bool RunningProgram::FollowMainWindow(int scale, ScreenWindow* seen) {
  const int width = 1060 * scale / 100, height = 750 * scale / 100;
  WaitUntil([&] {
    const ScreenWindow now = Geometry(main_.id);
    return now.width == width && now.height == height;
  }, 15);
  *seen = SettledMainWindow();
  if (seen->width != width || seen->height != height) return false;
  main_ = *seen;
  screen_.scale = scale;
  return true;
}

bool RunningProgram::Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

void RunningProgram::Click(Spot spot) { ClickScreen(main_.x + Scaled(spot.x), main_.y + Scaled(spot.y)); }

bool RunningProgram::ClickAndWaitForChange(Spot spot) {
  const Spot whole{1060, 750};
  const std::string before = Digest({0, 0}, whole);
  Click(spot);
  return WaitUntil([&] { return Digest({0, 0}, whole) != before; }, 10);
}

void RunningProgram::PointAt(Spot spot) {
  xvfb::Run({"xdotool", "mousemove", std::to_string(main_.x + Scaled(spot.x)), std::to_string(main_.y + Scaled(spot.y))});
}

void RunningProgram::ClickScreen(int x, int y) {
  // Not --sync: it waits for a motion that never comes when the pointer is there already.
  xvfb::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void RunningProgram::Key(const std::string& key) {
  xvfb::Run({"xdotool", "windowfocus", "--sync", main_.id});
  xvfb::Run({"xdotool", "key", key});
}

void RunningProgram::Type(const std::string& text) { xvfb::Run({"xdotool", "type", "--delay", "5", text}); }

bool RunningProgram::DropFiles(const std::vector<std::string>& files, Spot spot,
                               std::chrono::steady_clock::time_point* released) {
  static int drops = 0;
  const std::string title = "zr drag source " + std::to_string(++drops);
  // The source sits in the screen's bottom-right corner, beside the main window.
  const int sourceX = screen_.width - 110, sourceY = screen_.height - 100;
  std::vector<std::string> command = {"/usr/bin/python3", std::string(ZROCR_SOURCE_DIR) + "/tests/window/fixtures/drag_source.py",
                                      std::to_string(sourceX), std::to_string(sourceY), title};
  command.insert(command.end(), files.begin(), files.end());
  const pid_t source = xvfb::Spawn(command, -1, true);
  if (source <= 0 ||
      xvfb::Run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", title}) != 0)
    return false;
  // The pointer moves in steps, as a hand would, so that both sides see the drag.
  const int fromX = sourceX + 20, fromY = sourceY + 20, toX = main_.x + Scaled(spot.x), toY = main_.y + Scaled(spot.y);
  xvfb::Run({"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"});
  for (int step = 1; step <= 8; ++step) {
    xvfb::Run({"xdotool", "mousemove", std::to_string(fromX + (toX - fromX) * step / 8),
               std::to_string(fromY + (toY - fromY) * step / 8)});
    usleep(50 * 1000);
  }
  xvfb::Run({"xdotool", "mousemove", std::to_string(toX + 1), std::to_string(toY + 1)});
  // Released only once the source knows that the window takes the drop.
  if (xvfb::Run({"timeout", "30", "xdotool", "search", "--sync", "--name", title + " accepted"}) != 0)
    std::fprintf(stderr, "drop on %d,%d: the window did not take it\n", toX, toY);
  // Taken just before the button goes up: a figure timed from it errs on the long side.
  if (released) *released = std::chrono::steady_clock::now();
  xvfb::Run({"xdotool", "mouseup", "1"});
  // The source ends when its drag has ended.
  const bool ended = WaitUntil([&] { return waitpid(source, nullptr, WNOHANG) == source; }, 25);
  if (!ended) {
    kill(source, SIGTERM);
    waitpid(source, nullptr, 0);
  }
  return ended;
}

bool RunningProgram::ChooseInFileDialog(Spot opener, const std::string& title, const std::string& path, Spot corner,
                                        Spot size) {
  const std::string before = Digest(corner, size);
  Click(opener);
  if (!AnswerFileDialog(title, path)) return false;
  if (WaitUntil([&] { return Digest(corner, size) != before; }, 30)) return true;
  std::fprintf(stderr, "file dialog \"%s\": the answer did not show\n", title.c_str());
  Screenshot("file-dialog-answer-missing");
  return false;
}

bool RunningProgram::AnswerFileDialog(const std::string& title, const std::string& path) {
  auto fail = [&](const char* step) { return FileDialogFailed(*this, title, step); };
  std::string found;
  // The dialog is another program (GTK): on a busy machine its first start is slow.
  if (xvfb::Run({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", title}, &found) != 0)
    return fail("it did not show");
  const std::string dialog = found.substr(0, found.find('\n'));
  xvfb::Run({"xdotool", "windowfocus", "--sync", dialog});
  return TypeIntoFileDialog(title, path);
}

bool RunningProgram::TypeIntoFileDialog(const std::string& title, const std::string& path) {
  auto fail = [&](const char* step) { return FileDialogFailed(*this, title, step); };
  // The location field takes a typed path; Return confirms it.
  xvfb::Run({"xdotool", "key", "ctrl+l"});
  Type(LocationText(path));
  // While the field still completes what was typed, Return may only take the
  // completion: a person presses it again until the dialog goes.
  auto gone = [&] { return xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", title}) != 0; };
  // The main window takes input again, and shows the answer, only once the program
  // has seen the dialog end: a click before that is dropped, as on Windows.
  const Spot whole{1060, 750};
  const std::string before = Digest({0, 0}, whole);
  bool closed = false;
  for (int press = 0; press < 20 && !closed; ++press) {
    xvfb::Run({"xdotool", "key", "Return"});
    closed = WaitUntil(gone, 3);
  }
  if (!closed) return fail("Return did not close it");
  if (!WaitUntil([&] { return Digest({0, 0}, whole) != before; }, 30)) return fail("the main window did not change after it");
  return true;
}

std::vector<ScreenWindow> RunningProgram::VisibleWindows() {
  // xdotool walks the whole window tree and ends with an X error, listing nothing,
  // when a window goes during the walk (the toast, a drag source); it then fails as it
  // does when nothing matches. A listing cut short is asked again.
  std::string ids;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", "ZROCR"}, &ids) == 0) break;
    usleep(50 * 1000);
  }
  std::vector<ScreenWindow> windows;
  std::istringstream lines(ids);
  std::string id;
  while (lines >> id) windows.push_back(Geometry(id));
  return windows;
}

bool RunningProgram::WaitForWindowOfSize(int width, int height, ScreenWindow* found) {
  return WaitUntil([&] {
    for (const ScreenWindow& window : VisibleWindows()) {
      if (window.width == width && window.height == height) {
        if (found) *found = window;
        return true;
      }
    }
    return false;
  });
}

bool RunningProgram::WaitUntil(const std::function<bool()>& done, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    usleep(100 * 1000);
  }
  return done();
}

std::string RunningProgram::Clipboard() {
  std::string text;
  xvfb::Run({"timeout", "5", "xclip", "-o", "-selection", "clipboard"}, &text);
  return text;
}

std::string RunningProgram::Digest(Spot corner, Spot size) {
  std::string digest;
  xvfb::Run({"/usr/bin/python3", kScreenRegion, "digest", std::to_string(main_.x + Scaled(corner.x)),
             std::to_string(main_.y + Scaled(corner.y)), std::to_string(Scaled(size.x)), std::to_string(Scaled(size.y))},
            &digest);
  return digest;
}

std::string RunningProgram::SettledDigest(Spot corner, Spot size, int seconds) {
  std::string before = Digest(corner, size);
  WaitUntil([&] {
    const std::string now = Digest(corner, size);
    const bool settled = now == before;
    before = now;
    return settled;
  }, seconds);
  return before;
}

bool RunningProgram::InkBounds(const ScreenWindow& area, const std::string& background, ScreenWindow* ink) {
  std::string text;
  xvfb::Run({"/usr/bin/python3", kScreenRegion, "box", std::to_string(area.x), std::to_string(area.y),
             std::to_string(area.width), std::to_string(area.height), background},
            &text);
  int left = 0, top = 0, right = 0, bottom = 0;
  if (std::sscanf(text.c_str(), "%d %d %d %d", &left, &top, &right, &bottom) != 4) return false;
  *ink = ScreenWindow{"", left, top, right - left, bottom - top};
  return true;
}

std::vector<long> RunningProgram::CountColours(const std::vector<std::string>& colours) {
  std::vector<std::string> argv{"/usr/bin/python3", kScreenRegion, "count", std::to_string(main_.x), std::to_string(main_.y),
                                std::to_string(main_.width), std::to_string(main_.height)};
  argv.insert(argv.end(), colours.begin(), colours.end());
  std::string text;
  xvfb::Run(argv, &text);
  std::vector<long> counts;
  std::istringstream numbers(text);
  for (long count = 0; counts.size() < colours.size() && numbers >> count;) counts.push_back(count);
  return counts;
}

bool RunningProgram::Screenshot(const std::string& name) {
  const std::string folder = std::string(ZROCR_TEST_BINARY_DIR) + "/on-screen";
  fs::create_directories(folder);
  return xvfb::Run({"/usr/bin/python3", kScreenRegion, "shot", folder + "/" + name + ".png", "0", "0", std::to_string(screen_.width),
                    std::to_string(screen_.height)}) == 0;
}

bool Taskbar::Start(int height, int screenWidth, int screenHeight) {
  pid_ = xvfb::Spawn({std::string(ZROCR_TEST_BINARY_DIR) + "/test_taskbar", std::to_string(height)}, -1, true);
  const std::string top = std::to_string(screenHeight - height);
  return pid_ > 0 && RunningProgram::WaitUntil([&] {
           std::string area;
           xvfb::Run({"xprop", "-root", "_NET_WORKAREA"}, &area);
           std::string bar;
           xvfb::Run({"xdotool", "search", "--name", "test-taskbar", "getwindowgeometry"}, &bar);
           return area.find("0, 0, " + std::to_string(screenWidth) + ", " + top) != std::string::npos &&
                  bar.find("Position: 0," + top + " ") != std::string::npos;
         }, 15);
}

Taskbar::~Taskbar() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace on_screen
