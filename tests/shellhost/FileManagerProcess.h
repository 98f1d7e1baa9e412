// A file manager as a test starts it: in a D-Bus session and a process group of its
// own, so that it finds no other copy of itself, and ending it ends every process it
// started (the bus, the helpers the bus starts for it, daemons it leaves behind).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace shell_host {

class FileManagerProcess {
 public:
  // Runs dbus-run-session -- COMMAND...
  explicit FileManagerProcess(const std::vector<std::string>& command);
  // Ends the whole group and waits until none of it is left.
  ~FileManagerProcess();
  FileManagerProcess(const FileManagerProcess&) = delete;
  FileManagerProcess& operator=(const FileManagerProcess&) = delete;

  bool started() const { return group_ > 0; }

 private:
  pid_t group_ = -1;
};

// Processes of the group still alive (not yet ended or reaped).
bool GroupAlive(pid_t group);

}  // namespace shell_host
