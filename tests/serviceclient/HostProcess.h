// Runs the test host program from a program folder of the test's own, beside a
// settings.ini, and collects the "@@name=value" lines it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

class HostProcess {
 public:
  // Copies the host program into the folder; the folder becomes its program folder
  // and its current folder. The environment entries replace the caller's; an empty
  // value removes the variable.
  HostProcess(const std::string& programFolder, std::vector<std::string> arguments,
              const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Reads the output until the program ends (or, for a held program, until the
  // results are printed and the input is closed); returns the results.
  std::map<std::string, std::string> Results();
  // Ends the hold: the program finishes.
  void Release();
  int ExitCode();
  const std::string& Output() const { return output_; }

 private:
  int pid_ = -1;
  int input_ = -1;
  int outputPipe_ = -1;
  std::string output_;
  int exitCode_ = -1;
};

// Links the libraries the host loads (Helmclient, the platform, webreq) into the folder,
// which is then their folder too: the library keeps its diagnostics file there, and the
// build's program folder stays as built.
void PlaceLibraries(const std::string& programFolder);

// Writes settings.ini into the folder with the service address and, when given, the
// statistics cipher key and signing text.
void WriteServiceSettings(const std::string& programFolder, const std::string& serviceUrl,
                          const std::string& cipherKey = "", const std::string& signText = "");
