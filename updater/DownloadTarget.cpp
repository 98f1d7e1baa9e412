/*
 * Settles where a download is stored and under which name, and clears out what earlier runs left
 * there. An empty folder string stands for failure and is passed on to the caller. The name checks
 * are separate functions: MakeDownloadTarget does not call them itself.
 */
#include "DownloadTarget.h"

#include <filesystem>

#include "FileRoutines.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/win32.h"

namespace {

std::wstring DownloadFolderPath() {
  std::wstring base = GetPrivateTempFolder();
  if (base.empty()) return L"";
  return base + (base.ends_with(L'/') ? L"" : L"/") + L"zrupdate/";
}

}  // namespace

void RemoveStaleDownloads() {
  // Held until the process ends: the mark other updaters probe.
  static HANDLE mark = nullptr;
  // Later calls in the same process stop here, so they cannot delete this run's own download.
  if (mark) return;
  mark = CreateMutexW(nullptr, FALSE, L"zrupdate-downloads");
  // Even when another updater holds the mark, this run keeps its handle, so the mark lasts until
  // the last of them ends.
  if (!mark || GetLastError() == ERROR_ALREADY_EXISTS) return;
  const std::wstring folder = DownloadFolderPath();
  if (folder.empty()) return;
  std::error_code error;
  // With an error code, a folder that does not exist yet simply gives no entries.
  for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(folder), error)) {
    std::error_code ignored;
    // An entry that cannot be removed is passed over and the rest are still tried.
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

std::wstring PrepareDownloadFolder() {
  std::wstring folder = DownloadFolderPath();
  if (folder.empty()) return L"";
  const std::string native = WideToUtf8(folder);
  std::error_code error;
  // An existing directory is no error, and its mode is then reset to owner only.
  std::filesystem::create_directory(native, error);
  std::filesystem::permissions(native, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  if (error || !std::filesystem::is_directory(native, error) || std::filesystem::is_symlink(native, error))
    return L"";
  return folder;
}

// For "a/b/Setup.EXE" the name is "Setup.EXE" and the extension "exe"; the name keeps its case.
DownloadTarget MakeDownloadTarget(const std::wstring& url, const std::wstring& folder) {
  DownloadTarget target;
  target.folder = folder;
  target.fileName = GetFileNameFromPath(url);
  target.path = folder + target.fileName;
  target.extension = GetFileExt(target.fileName);
  for (wchar_t& c : target.extension)
    if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
  return target;
}

bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

bool IsPlainWord(const std::wstring& text) {
  if (text.empty()) return false;
  // Fixed ASCII ranges keep the answer independent of the locale.
  for (wchar_t c : text) {
    bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
                 c == L'-';
    if (!plain) return false;
  }
  return true;
}
