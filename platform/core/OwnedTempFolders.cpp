/*
 * Makes temporary folders that live as long as their owner and sweeps away those left by owners
 * that are gone. Creation takes a mutex named after the folder's last path component; the sweep
 * probes that name for matching folders and keeps those whose mutex already exists.
 */
#include <filesystem>

#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/sync.h"

namespace {

// The mark of a folder's owner: held open while the owner lives, so it exists in
// another process exactly then.
std::wstring MarkNameOf(const std::filesystem::path& folder) { return L"owned-" + Utf8ToWide(folder.filename().string()); }

}  // namespace

std::wstring CreateOwnedTempFolder(std::wstring_view prefix, HANDLE* mark) {
  const std::wstring folder = CreateUniqueTempFolder(prefix);
  // No mutex is made here, and *mark keeps the caller's value.
  if (folder.empty()) return {};
  *mark = CreateMutexW(nullptr, FALSE, MarkNameOf(WideToUtf8(folder)).c_str());
  return folder;
}

void RemoveOrphanedTempFolders(std::wstring_view prefix) {
  const std::wstring temp = GetPrivateTempFolder();
  if (temp.empty()) return;
  // The dash is the one CreateUniqueTempFolder puts after the prefix, so "ab" does not match
  // "abc-x1".
  const std::string start = WideToUtf8(std::wstring(prefix)) + "-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(temp), error)) {
    if (!entry.path().filename().string().starts_with(start) || !entry.is_directory(error)) continue;
    HANDLE probe = CreateMutexW(nullptr, FALSE, MarkNameOf(entry.path()).c_str());
    // Read before CloseHandle, which may change the last error.
    const bool inUse = GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe) CloseHandle(probe);
    if (inUse) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}
