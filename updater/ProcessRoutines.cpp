/*
 * Takes a snapshot of the running processes, notes the ids whose executable file name matches, and
 * ends those processes once the snapshot is closed.
 */
#include "ProcessRoutines.h"

#include <cwctype>
#include <vector>

#include "platform/win32.h"

namespace {

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // Equal lengths also keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace

bool KillProcessByName(const std::wstring& name) {
  if (name.empty()) return false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  std::vector<DWORD> matches;
  PROCESSENTRY32W entry{};
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (SameNameIgnoringCase(entry.szExeFile, name)) matches.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  for (DWORD id : matches) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    // A process that has exited since the snapshot, or that denies access, is skipped but still
    // counts as a match in the result.
    if (!process) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  return !matches.empty();
}
