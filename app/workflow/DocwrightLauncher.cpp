/*
 * Runs Docwright as a child process, either left running after Start or waited for to its end by
 * Run. Start keeps each process handle with its hand-over file in pendingPages_, and an entry
 * leaves that list through Start's own sweep or WaitForPageCommands. Both methods move entries out
 * under pendingLock_ and do the waiting and deleting after releasing it, so a slow page does not
 * hold up another Start. Run first waits for the pending pages, because its command may read what
 * they write.
 */
#include "workflow/DocwrightLauncher.h"

#include <chrono>
#include <filesystem>

#include "platform/handle.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/FolderFiles.h"

namespace {

HANDLE StartDocwright(const std::wstring& program, const std::wstring& line) {
  return StartProcess(ProcessStartRequest(program, SplitDocwrightLine(line)));
}

}  // namespace

std::wstring GetDiviruWordPath(const std::wstring& programFolder) { return PathJoin(programFolder, L"Docwright"); }

CDocwrightLauncher::~CDocwrightLauncher() {
  // Their hand-over files can go only once they have been read.
  WaitForPageCommands(kPageCommandWaitMs);
  // Pages that outlast the wait go on running; only our handles are closed, and their hand-over
  // files stay because they may still be unread.
  for (const PendingPage& page : pendingPages_) CloseHandle(page.process);
}

void RemoveHandOverFile(const std::wstring& handOver) {
  if (handOver.empty()) return;
  const std::filesystem::path file = FileSystemPath(handOver);
  // The error_code overloads do not throw when the file is already gone or still in use.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  std::filesystem::remove(file.parent_path(), ignored);  // refuses a folder that still holds something
}

void CDocwrightLauncher::Forget(const PendingPage& page) {
  if (page.process) CloseHandle(page.process);
  RemoveHandOverFile(page.handOver);
}

bool CDocwrightLauncher::Start(const std::wstring& line, const std::wstring& handOver) {
  PendingPage started{StartDocwright(program_, line), handOver};
  if (!started.process) {
    // No process will read the file, so it goes at once; Forget skips the null handle.
    Forget(started);
    return false;
  }
  std::vector<PendingPage> ended;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    // Forget the pages that have ended, so the list stays short over a long run.
    for (auto it = pendingPages_.begin(); it != pendingPages_.end();) {
      // A timeout of 0 only asks whether the process has ended.
      if (WaitForSingleObject(it->process, 0) == WAIT_OBJECT_0) {
        ended.push_back(*it);
        it = pendingPages_.erase(it);
      } else {
        ++it;
      }
    }
    pendingPages_.push_back(started);
  }
  for (const PendingPage& page : ended) Forget(page);
  return true;
}

void CDocwrightLauncher::WaitForPageCommands(DWORD pageWaitMs) {
  std::vector<PendingPage> pages;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    // Taking the whole list gives this call sole ownership of the handles; a page started from
    // here on is not waited for.
    pages.swap(pendingPages_);
  }
  // One deadline serves all pages: with 60000 ms, if the first page takes 45000, the rest share
  // 15000. Once it has passed, the timeout is 0, which still collects pages that have ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pageWaitMs);
  std::vector<PendingPage> running;
  for (const PendingPage& page : pages) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (WaitForSingleObject(page.process, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) == WAIT_OBJECT_0)
      Forget(page);
    else
      running.push_back(page);
  }
  std::lock_guard<std::mutex> lock(pendingLock_);
  // Appended, not assigned, because Start may have added pages during the wait.
  pendingPages_.insert(pendingPages_.end(), running.begin(), running.end());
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
