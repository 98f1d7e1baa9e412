// The stand-in services as a real process on a free loopback port, for one test:
// started from the program folder, stopped when the object ends.
#pragma once

#include <string>
#include <vector>

#include "ReadyProcess.h"

class ServicesProcess {
 public:
  ServicesProcess();
  ~ServicesProcess();
  ServicesProcess(const ServicesProcess&) = delete;
  ServicesProcess& operator=(const ServicesProcess&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string BaseAddress() const;

  // Test switches and the recording of /__control.
  bool SetMode(const std::string& name, const std::string& value);
  // The recorded requests as JSON lines, each one line.
  std::vector<std::string> Records();
  // Polls the recording until a request of that path appears or the time passes.
  std::vector<std::string> WaitForRecords(const std::string& path, int milliseconds);

 private:
  test_support::ReadyProcess process_;
  int port_ = 0;
};
