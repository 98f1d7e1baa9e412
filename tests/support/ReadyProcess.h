// A program that a test starts and waits for: its standard output goes to a pipe
// until the first line it writes there, which is how it says it is ready (and
// may say more, such as the port it listens on). The program is ended (SIGTERM)
// and reaped with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class ReadyProcess {
 public:
  // argv[0] is the program's path; the environment is the test's own.
  explicit ReadyProcess(const std::vector<std::string>& argv);
  ~ReadyProcess();
  ReadyProcess(const ReadyProcess&) = delete;
  ReadyProcess& operator=(const ReadyProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Without its line ending; empty when the program ended or closed its output first.
  const std::string& FirstLine() const { return firstLine_; }

 private:
  pid_t pid_ = -1;
  std::string firstLine_;
};

}  // namespace test_support
