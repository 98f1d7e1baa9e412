// The programs the tests start end with the test process: the program, what it left
// behind in a session of its own, and nothing of them holds the test's output open
// (the test runner would wait on it until its time-out).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ProgramForLife.h"

namespace {

using namespace std::chrono_literals;
using test_support::ProgramForLife;

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(ProgramForLife, EverythingItStartedEndsWithTheTestProcessWhichLeavesItsOutputFree) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // A test process whose output is the runner's pipe; it ends without any clean-up,
    // as a crash would.
    close(output[0]);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    close(output[1]);
    ProgramForLife program({"sh", "-c", "setsid sleep 300 & echo $! $$ >&3; exec sleep 301"}, {.lineWait = 30s});
    const std::string line = program.FirstLine() + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(2);
    _exit(0);
  }
  close(output[1]);
  std::string text;
  pollfd wait{output[0], POLLIN, 0};
  char buffer[256];
  ssize_t got = 1;
  while (got > 0 && poll(&wait, 1, 30000) > 0) {
    got = read(output[0], buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  EXPECT_EQ(got, 0) << "the output is still held open";
  waitpid(test, nullptr, 0);

  pid_t orphan = 0, program = 0;
  std::istringstream(text) >> orphan >> program;
  ASSERT_GT(orphan, 0) << text;
  ASSERT_GT(program, 0) << text;
  EXPECT_TRUE(WaitFor([&] { return Gone(program); })) << "the program outlived the test";
  EXPECT_TRUE(WaitFor([&] { return Gone(orphan); })) << "what it left behind outlived the test";
}

TEST(ProgramForLife, TellsWhenTheProgramHasEndedAndEndsItOnRequest) {
  ProgramForLife brief({"true"});
  ASSERT_TRUE(brief.Started());
  EXPECT_TRUE(WaitFor([&] { return !brief.Running(); }));

  ProgramForLife lasting({"sleep", "300"});
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(lasting.Running());
  lasting.End();
  EXPECT_FALSE(lasting.Running());

  ProgramForLife missing({"no-such-program-here"});
  EXPECT_TRUE(WaitFor([&] { return !missing.Running(); }));
}

}  // namespace
