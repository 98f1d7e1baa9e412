// A program that a test starts and that ends with the test process however that
// ends (a failed assertion, a crash, a static object never destroyed): an X server,
// a D-Bus session, an input method, a window manager. A watchdog process starts it in
// a process group of its own and, once the test process has gone (the pipe between
// them closes), ends that group and everything the program left behind, and reaps
// them. The watchdog keeps none of the test's descriptors: a program that outlives
// the test never holds the test runner's output open.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// How a program talks to the test: by default its output goes nowhere, and its
// descriptor 3 is a pipe for a line saying it is ready (Xvfb -displayfd 3, dbus-daemon
// --print-address=3).
struct ProgramOutput {
  // How long the constructor waits for that line.
  std::chrono::seconds lineWait{0};
  // The line comes on standard output instead (the stand-in services, picture clients).
  bool lineOnStandardOutput = false;
  // Standard error goes to the test's own, where a failure's reader sees it.
  bool errorsToTest = false;
};

class ProgramForLife {
 public:
  // argv[0] is looked up on PATH; the environment is the test's own. FirstLine()
  // returns the program's ready line.
  explicit ProgramForLife(const std::vector<std::string>& argv, const ProgramOutput& output = {});
  // The program stays: it ends with the process, or with End().
  ~ProgramForLife();
  ProgramForLife(const ProgramForLife&) = delete;
  ProgramForLife& operator=(const ProgramForLife&) = delete;

  bool Started() const { return pid_ > 0; }
  // The program's own process (its process group's leader).
  pid_t pid() const { return pid_; }
  // Without its line ending; empty when none came in time.
  const std::string& FirstLine() const { return firstLine_; }
  // False once the program has ended, by itself or through End().
  bool Running() const;
  // Ends the program and every process it started, and returns once they are gone.
  void End();

 private:
  pid_t watchdog_ = -1;
  pid_t pid_ = -1;
  int life_ = -1;     // its end closing tells the watchdog to end the program
  int running_ = -1;  // the watchdog closes the other end once the program has ended
  std::string firstLine_;
};

// Gives this process and every program it starts from now on a D-Bus session bus of
// their own, ended with the process, and keeps GTK's accessibility bus away. Without
// it, a GTK program on a machine with dbus-x11 starts a session bus for its display
// that outlives the test, and programs of different tests meet on a bus a desktop
// session left in the environment. Once per process; false when no bus could be
// started (programs then find none, rather than starting their own).
bool StartSessionBus();

// Starts Xvfb on a free display, points DISPLAY at it for this process and its
// children, and starts the session bus; the server's FirstLine() is its display
// number, empty when it did not come up. screen: Xvfb's "WIDTHxHEIGHTxDEPTH".
std::unique_ptr<ProgramForLife> StartXServer(const std::string& screen);

}  // namespace test_support
