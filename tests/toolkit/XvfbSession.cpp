#include "XvfbSession.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

XvfbSession::XvfbSession(const std::string& screen) : m_server(test_support::StartXServer(screen)) {
  if (!m_server->FirstLine().empty()) m_display = std::atoi(m_server->FirstLine().c_str());
}

XvfbSession::~XvfbSession() { m_server->End(); }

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
