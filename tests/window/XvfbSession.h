// A private X server for one test process: Xvfb on a free display, started before
// the first window so that the window system connects to it, and helpers that run X
// tools with an argument vector.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramForLife.h"

extern char** environ;

namespace xvfb {

// With quiet, the program's output goes nowhere: a tool that stays in the background
// must not hold the test's output open.
inline pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1, bool quiet = false) {
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs a tool to its end; returns its exit code and, if asked, its output.
inline int Run(const std::vector<std::string>& argv, std::string* output = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = Spawn(argv, fds[1]);
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (output) *output = text;
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a tool that may leave a background process behind (xclip -i) and waits for
// the tool itself.
inline int RunDetached(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv, -1, true);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server outlives every window of the test process and ends right after it:
// stopping it earlier would pull the display from under the window system's event
// thread while the process exits. It comes with a D-Bus session of its own.
class Session {
 public:
  // screen: Xvfb's "WIDTHxHEIGHTxDEPTH"; windows at 200% need more than the default.
  explicit Session(const std::string& screen = "1280x800x24") : server_(test_support::StartXServer(screen)) {
    if (!server_->FirstLine().empty()) display_ = ":" + server_->FirstLine();
  }
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<test_support::ProgramForLife> server_;
  std::string display_;
};

}  // namespace xvfb
