#include "ProgramForLife.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Sends the signal to the program's group and to every process that came to the
// watchdog as an orphan: a daemon that left the group (setsid) still has the watchdog
// as its reaper.
void SignalAll(pid_t group, int signal) {
  kill(-group, signal);
  DIR* processes = opendir("/proc");
  if (!processes) return;
  const pid_t self = getpid();
  while (dirent* entry = readdir(processes)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    char path[64], stat[512] = {};
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    const ssize_t got = read(file, stat, sizeof stat - 1);
    close(file);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const char* end = got > 0 ? std::strrchr(stat, ')') : nullptr;
    char state;
    int parent;
    if (end && std::sscanf(end + 1, " %c %d", &state, &parent) == 2 && parent == self) kill(pid, signal);
  }
  closedir(processes);
}

// Reaps every child that has ended; true once none is left.
// running is closed once the program itself has ended.
bool ReapAll(pid_t program, int* running) {
  for (;;) {
    const pid_t ended = waitpid(-1, nullptr, WNOHANG);
    if (ended < 0) return errno == ECHILD;
    if (ended == 0) return false;
    if (ended == program && *running >= 0) {
      close(*running);
      *running = -1;
    }
  }
}

// The watchdog's whole life, in the forked child: only what is safe after fork in a
// process with threads (no locks the parent's threads may have held).
[[noreturn]] void Watch(int life, int running, int line, int errors, int ended, char* const* argv,
                        const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes) {
  // Orphans of the program (daemons that fork away) become the watchdog's to end.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // A signal meant for the whole test (a runner ending it) ends the test; the watchdog
  // then still ends what it started.
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) std::signal(signal, SIG_IGN);
  const int nothing = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) dup2(nothing, fd);
  rlimit limit{};
  const int highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? static_cast<int>(limit.rlim_cur)
                                                                                       : 65536;
  for (int fd = 3; fd < highest; ++fd)
    if (fd != life && fd != running && fd != line && fd != errors && fd != ended) close(fd);
  pid_t program = -1;
  if (posix_spawnp(&program, argv[0], actions, attributes, argv, environ) != 0) _exit(1);
  close(line);
  if (errors >= 0) close(errors);
  // The test learns the program's process; afterwards the pipe only tells its end.
  if (write(running, &program, sizeof program) != sizeof program) _exit(1);
  // Until the test process has gone or asked for the end.
  pollfd wait{life, POLLIN, 0};
  for (;;) {
    ReapAll(program, &running);
    if (poll(&wait, 1, 200) > 0) {
      char c;
      if (read(life, &c, 1) <= 0) break;
    }
  }
  // Asked nicely first, again as orphans come to the watchdog; what is left after a
  // while is killed.
  const auto patience = Clock::now() + std::chrono::seconds(5);
  bool gone = false;
  for (int round = 0; !gone && round < 500; ++round) {
    SignalAll(program, Clock::now() < patience ? SIGTERM : SIGKILL);
    usleep(20 * 1000);
    gone = ReapAll(program, &running);
  }
  _exit(0);
}

}  // namespace

ProgramForLife::ProgramForLife(const std::vector<std::string>& argv, const ProgramOutput& output) {
  int life[2], running[2], line[2];
  if (argv.empty() || pipe2(life, O_CLOEXEC) != 0) return;
  if (pipe2(running, O_CLOEXEC) != 0 || pipe2(line, O_CLOEXEC) != 0) {
    close(life[0]);
    close(life[1]);
    return;
  }
  // Everything the watchdog needs is made before the fork.
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, line[1], output.lineOnStandardOutput ? STDOUT_FILENO : 3);
  // The test's error output, kept by the watchdog only until the program has it.
  const int errors = output.errorsToTest ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
  if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, with the signal handling a program expects at its start.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The test runner (tests/run-isolated.sh) removes the test's folders once every
  // watchdog has let go of this lock: after the programs, which may write there as
  // they end, have gone.
  const char* lockPath = std::getenv("ZROCR_TEST_PROGRAMS_LOCK");
  const int ended = lockPath ? open(lockPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
  if (ended >= 0) flock(ended, LOCK_SH);

  watchdog_ = fork();
  if (watchdog_ == 0) Watch(life[0], running[1], line[1], errors, ended, arguments.data(), &actions, &attributes);
  if (ended >= 0) close(ended);
  if (errors >= 0) close(errors);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(life[0]);
  close(running[1]);
  close(line[1]);
  if (watchdog_ < 0) {
    close(life[1]);
    close(running[0]);
    close(line[0]);
    return;
  }
  life_ = life[1];
  running_ = running[0];
  pid_t program = -1;
  if (read(running_, &program, sizeof program) == sizeof program) pid_ = program;
  const auto end = Clock::now() + output.lineWait;
  pollfd wait{line[0], POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
    char c;
    if (read(line[0], &c, 1) != 1 || c == '\n') break;
    firstLine_ += c;
  }
  close(line[0]);
}

ProgramForLife::~ProgramForLife() {
  // life_ stays open on purpose: the program lives on until the process ends.
  if (running_ >= 0) close(running_);
}

bool ProgramForLife::Running() const {
  if (running_ < 0) return false;
  pollfd check{running_, POLLIN, 0};
  return poll(&check, 1, 0) == 0;
}

void ProgramForLife::End() {
  if (life_ < 0) return;
  close(life_);
  life_ = -1;
  waitpid(watchdog_, nullptr, 0);
}

bool StartSessionBus() {
  static const bool started = [] {
    setenv("NO_AT_BRIDGE", "1", 1);
    static ProgramForLife* bus = new ProgramForLife(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
        ProgramOutput{.lineWait = std::chrono::seconds(60)});
    // An address nobody can reach, rather than none: with none, libdbus and GLib start
    // a bus of their own for the display.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->FirstLine().empty() ? "disabled:" : bus->FirstLine().c_str(), 1);
    return !bus->FirstLine().empty();
  }();
  return started;
}

std::unique_ptr<ProgramForLife> StartXServer(const std::string& screen) {
  // -noreset: with the default, the server resets when its last client goes, and
  // kills a client whose connection it accepted in that moment. A program that
  // connects while a short-lived client (a readiness check, xdotool) leaves then has
  // no display: fcitx5 was seen running on without one, never listed as an input
  // method and never ended by the server's end.
  auto server = std::make_unique<ProgramForLife>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                               "-dpi", "96"},
      // Xvfb compiles its keymap with a program of its own and tries display numbers
      // one by one while other servers take theirs: on a busy machine that took over 10 s.
      ProgramOutput{.lineWait = std::chrono::seconds(60)});
  if (server->FirstLine().empty()) return server;
  setenv("DISPLAY", (":" + server->FirstLine()).c_str(), 1);
  unsetenv("ZROCR_HEADLESS");  // windows go to this server, here and in children
  StartSessionBus();
  return server;
}

}  // namespace test_support
