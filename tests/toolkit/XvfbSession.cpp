#include "XvfbSession.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>

extern char** environ;

namespace testx {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

}  // namespace

XvfbSession::XvfbSession(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Xvfb writes the display number it took to this descriptor once it listens.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  m_pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-dpi", "96", "-terminate"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (m_pid < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // Xvfb compiles its keymap with a program of its own and tries display numbers one
  // by one while other servers take theirs: on a busy machine that took over 10 s.
  while (poll(&wait, 1, 60000) > 0) {
    char ch;
    if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
    number += ch;
  }
  close(fds[0]);
  if (number.empty()) return;
  m_display = std::atoi(number.c_str());
  setenv("DISPLAY", Display().c_str(), 1);
  unsetenv("ZROCR_HEADLESS");  // windows go to this server, here and in children
}

XvfbSession::~XvfbSession() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

int Run(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv, nullptr);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

POINT CentreOf(HWND window) {
  RECT rc{};
  ::GetWindowRect(window, &rc);
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void PresentNow(HWND window) {
  // Painting presents the picture and flushes it; asking the server where a window
  // is comes back only after the server has handled everything sent before.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::WindowFromPoint(CentreOf(window));
}

bool WaitUntilShown(HWND window) {
  // The window under a point comes from the server's stacking of mapped windows. The
  // centre is taken anew each time: a window is often moved right after it is made.
  const bool shown = WaitUntil([&] {
    HWND under = ::WindowFromPoint(CentreOf(window));
    return under && ::GetAncestor(under, GA_ROOT) == window;
  });
  if (shown) PresentNow(window);
  return shown;
}

int ClickAt(POINT point, int button) {
  return Run({"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y), "click",
              std::to_string(button)});
}

int Screenshot(HWND window, const std::string& file) {
  RECT rc{};
  ::GetWindowRect(window, &rc);
  return Run({"/usr/bin/python3", ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py", file, std::to_string(rc.left),
              std::to_string(rc.top), std::to_string(rc.right - rc.left), std::to_string(rc.bottom - rc.top)});
}

}  // namespace testx
