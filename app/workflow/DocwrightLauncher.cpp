#include "workflow/DocwrightLauncher.h"

#include <chrono>

#include "platform/handle.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "workflow/DocwrightCommands.h"

namespace {

// Page commands usually end within a second; a join does not wait longer than
// this for them, Docwright itself waits a little for pages still missing.
constexpr DWORD kPageCommandWaitMs = 60000;

HANDLE StartDocwright(const std::wstring& program, const std::wstring& line) {
  return StartProcess(ProcessStartRequest(program, SplitDocwrightLine(line)));
}

}  // namespace

std::wstring GetDiviruWordPath(const std::wstring& programFolder) { return PathJoin(programFolder, L"Docwright"); }

CDocwrightLauncher::~CDocwrightLauncher() {
  for (HANDLE process : pendingPages_) CloseHandle(process);
}

bool CDocwrightLauncher::Start(const std::wstring& line) {
  HANDLE process = StartDocwright(program_, line);
  if (!process) return false;
  std::lock_guard<std::mutex> lock(pendingLock_);
  // Forget the pages that have ended, so the list stays short over a long run.
  for (auto it = pendingPages_.begin(); it != pendingPages_.end();) {
    if (WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
      CloseHandle(*it);
      it = pendingPages_.erase(it);
    } else {
      ++it;
    }
  }
  pendingPages_.push_back(process);
  return true;
}

void CDocwrightLauncher::WaitForPageCommands(DWORD pageWaitMs) {
  std::vector<HANDLE> pages;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    pages.swap(pendingPages_);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pageWaitMs);
  for (HANDLE process : pages) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    WaitForSingleObject(process, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0);
    CloseHandle(process);
  }
}

int CDocwrightLauncher::Run(const std::wstring& line) {
  WaitForPageCommands(kPageCommandWaitMs);
  HANDLE process = StartDocwright(program_, line);
  if (!process) return kDocwrightNotStarted;
  WaitForSingleObject(process, INFINITE);
  DWORD exitCode = 0;
  const bool known = GetExitCodeProcess(process, &exitCode);
  CloseHandle(process);
  return known ? static_cast<int>(exitCode) : kDocwrightNotStarted;
}
