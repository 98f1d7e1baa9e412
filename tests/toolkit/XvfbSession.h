// A private X server for one test process, and the X tools the tests drive it with.
#pragma once

#include <string>
#include <vector>

namespace testx {

class XvfbSession {
 public:
  // Starts Xvfb on a free display and points DISPLAY at it; Ok() says whether it came up.
  // Xvfb ends by itself when the last client (this process) has gone.
  XvfbSession();
  ~XvfbSession();
  bool Ok() const { return m_display >= 0; }
  std::string Display() const { return ":" + std::to_string(m_display); }

 private:
  int m_pid = -1;
  int m_display = -1;
};

// Runs a program with an argument vector (no shell); returns its exit status.
int Run(const std::vector<std::string>& argv);

}  // namespace testx
