// Starts Docwright from the program folder with the argument vector of a
// command line. Page commands are not waited for, but their processes are
// kept, so that a join can wait until the pages it joins have been written,
// and so that the hand-over file a page command reads is deleted once that
// command has ended (the caller returns before Docwright has read it).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Run's result when Docwright could not be started; otherwise its exit code
// (0 done; 4 a PDF password was not accepted; 5 a join lacked some pages).
inline constexpr int kDocwrightNotStarted = -1;
// A command that was never put to Docwright (see CWordWriter::ResavePdf).
inline constexpr int kDocwrightNotAsked = -2;
inline constexpr int kDocwrightDone = 0;
inline constexpr int kDocwrightPasswordNotAccepted = 4;

// Page commands usually end within a second. What a join, a renumbering of page
// files or their removal waits for them at most; Docwright itself waits a little
// for pages still missing.
inline constexpr DWORD kPageCommandWaitMs = 60000;

// programFolder + "/Docwright".
std::wstring GetDiviruWordPath(const std::wstring& programFolder);

// Deletes a page command's hand-over file, and its folder when that is left empty.
void RemoveHandOverFile(const std::wstring& handOver);

class CDocwrightLauncher {
 public:
  explicit CDocwrightLauncher(std::wstring program) : program_(std::move(program)) {}
  ~CDocwrightLauncher();
  CDocwrightLauncher(const CDocwrightLauncher&) = delete;
  CDocwrightLauncher& operator=(const CDocwrightLauncher&) = delete;

  // Starts a page command and returns once it runs. False when it could not start.
  // handOver: a file that only this command reads; it is deleted, with its folder
  // when that is left empty, once the command has ended or could not start.
  bool Start(const std::wstring& line, const std::wstring& handOver = {});
  // Waits for the page commands started so far (at most kPageCommandWaitMs in
  // all), then runs the line to its end.
  int Run(const std::wstring& line);
  // Waits for the page commands started so far, at most pageWaitMs in all; those
  // still running afterwards stay pending.
  void WaitForPageCommands(DWORD pageWaitMs);

  const std::wstring& Program() const { return program_; }

 private:
  std::wstring program_;
  struct PendingPage {
    HANDLE process;
    std::wstring handOver;
  };
  // Closes the process and deletes its hand-over file.
  static void Forget(const PendingPage& page);

  std::mutex pendingLock_;
  std::vector<PendingPage> pendingPages_;
};
