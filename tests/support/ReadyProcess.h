// A program that a test starts and waits for: its standard output goes to a pipe
// until the first line it writes there, which is how it says it is ready (and
// may say more, such as the port it listens on). Its error output is the test's. The
// program (and whatever it started) is ended with the object, or with the test
// process if that ends first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "ProgramForLife.h"

namespace test_support {

class ReadyProcess {
 public:
  // argv[0] is the program's path; the environment is the test's own.
  explicit ReadyProcess(const std::vector<std::string>& argv);
  ~ReadyProcess() { program_.End(); }
  ReadyProcess(const ReadyProcess&) = delete;
  ReadyProcess& operator=(const ReadyProcess&) = delete;

  bool Started() const { return program_.Started(); }
  pid_t pid() const { return program_.pid(); }
  // Without its line ending; empty when the program ended or closed its output first.
  const std::string& FirstLine() const { return program_.FirstLine(); }

 private:
  ProgramForLife program_;
};

}  // namespace test_support
