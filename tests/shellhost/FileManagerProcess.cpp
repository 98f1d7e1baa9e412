/*
 * Runs a command under dbus-run-session as the leader of a new session, and kills its whole
 * process group on destruction. The child's pid doubles as the group id in group_, which
 * GroupAlive polls until no member is left.
 */
#include "FileManagerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>

#include "TestWindows.h"

extern char** environ;

namespace shell_host {

namespace {

// Reaps every ended child, the orphans of the group included: this process is their
// subreaper, so none of them is left as a zombie that still counts as alive.
void ReapEnded() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

bool GroupAlive(pid_t group) {
  ReapEnded();
  // Signal 0 only probes. ESRCH alone means the group is empty; EPERM still means a live member.
  return kill(-group, 0) == 0 || errno != ESRCH;
}

FileManagerProcess::FileManagerProcess(const std::vector<std::string>& command) {
  // Must precede the spawn, so that orphaned daemons become children that ReapEnded can wait for.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv{"dbus-run-session", "--"};
  argv.insert(argv.end(), command.begin(), command.end());
  std::vector<char*> args;
  for (auto& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  // On failure -1 makes the destructor return early; negated there, it would signal process 1.
  if (posix_spawnp(&group_, args[0], &actions, &attributes, args.data(), environ) != 0) group_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

FileManagerProcess::~FileManagerProcess() {
  if (group_ <= 0) return;
  kill(-group_, SIGTERM);
  // SIGTERM gets ten seconds before SIGKILL.
  if (!test_windows::WaitFor([&] { return !GroupAlive(group_); }, std::chrono::seconds(10))) {
    kill(-group_, SIGKILL);
    test_windows::WaitFor([&] { return !GroupAlive(group_); }, std::chrono::seconds(10));
  }
}

}  // namespace shell_host
