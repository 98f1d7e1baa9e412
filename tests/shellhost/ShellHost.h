// Runs the real zrocrmenu-host with the test's own home and configuration, and a
// recording program in place of ZROCR at the extension's "Path".
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace shell_host {

inline const std::string kTitle = "启动VelmoraOCR文字识别";

// The program folder's host, or another copy of it.
int RunHost(const std::vector<std::string>& arguments, const std::string& host = ZROCR_PROGRAM_DIR "/zrocrmenu-host");
// The program folder's host, with what it says on standard error.
int RunHostTold(const std::vector<std::string>& arguments, std::string* messages);
// The same as a user for whom the folders' permissions hold: tests run as root here,
// so the host runs as root without the capabilities that pass them by.
int RunHostToldWithoutPrivileges(const std::vector<std::string>& arguments, std::string* messages);

// A script that records each start's arguments in a file of its own beside it.
class StartRecorder {
 public:
  explicit StartRecorder(const std::filesystem::path& folder);
  // Points the registered extension's "Path" at the recorder.
  bool BecomeTheRegisteredProgram() const;
  // Waits for a start not returned before and returns its arguments; empty when
  // none came.
  std::vector<std::string> WaitForStart(int seconds = 30);
  // Every start so far, returned or not.
  int Starts() const;

 private:
  std::vector<std::filesystem::path> StartFiles() const;

  std::filesystem::path script_;
  std::set<std::filesystem::path> taken_;
};

// Every word of a path's text NUL-terminated, as the recorder and the entry parser write them.
std::vector<std::string> SplitAtNul(const std::string& text);

}  // namespace shell_host
