/*
 * Keeps one process-wide record of this run's temp folder, its marker handle and the files each
 * holder uses, guarded by a single mutex. The first request for a file creates the folder, and
 * later ones reuse it. The mutex is not recursive, so SessionTempFolder must not be called while
 * it is held. RemoveSessionTempFolder deletes what the record lists and then empties it, so a
 * request after that would start a new folder.
 */
#include "SessionTemp.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/win32.h"
#include "workflow/FolderFiles.h"

namespace {

// Creation and stale clean-up must share this prefix, or folders left by ended runs would not be
// found.
constexpr wchar_t kFolderPrefix[] = L"zrocr-session";

struct Session {
  std::mutex mutex;
  std::wstring folder;
  HANDLE marker = nullptr;
  // The holder's address serves only as a key and is not dereferenced here.
  std::map<const void*, std::vector<std::wstring>> held;
};

// Never destroyed: workers may still make files while the process ends.
Session& TheSession() {
  static auto* session = new Session;
  return *session;
}

}  // namespace

std::wstring SessionTempFolder() {
  Session& session = TheSession();
  std::lock_guard<std::mutex> lock(session.mutex);
  if (!session.folder.empty()) return session.folder;
  const std::wstring folder = CreateOwnedTempFolder(kFolderPrefix, &session.marker);
  // A failure is not remembered, so the next call tries again.
  if (folder.empty()) return {};
  session.folder = folder;
  return folder;
}

std::wstring CreateSessionTempFile(std::wstring_view prefix, std::wstring_view extension) {
  const std::wstring folder = SessionTempFolder();
  if (folder.empty()) return CreateUniqueTempFile(prefix, extension);
  return CreateUniqueTempFile(prefix, extension, folder);
}

namespace {

// A new file of exactly that name in the folder, or with "-2", "-3", ... after the name.
std::wstring CreateFileNamed(const std::wstring& folder, std::wstring_view name, std::wstring_view extension) {
  // For "shot" and ".png" the names tried are shot.png, shot-2.png and so on up to shot-100.png;
  // after that the result is "".
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::wstring suffix = attempt == 1 ? std::wstring() : L"-" + std::to_wstring(attempt);
    const std::wstring path = PathJoin(folder, std::wstring(name) + suffix + std::wstring(extension));
    // CREATE_NEW tests and claims the name in one step, so two threads or processes cannot both
    // get the same file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    // Other errors, such as a missing folder or denied access, would meet the next name too, so
    // the search stops.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

}  // namespace

std::wstring CreateSessionTempFileNamed(std::wstring_view name, std::wstring_view extension) {
  std::wstring folder = SessionTempFolder();
  if (folder.empty()) folder = GetPrivateTempFolder();
  return folder.empty() ? std::wstring() : CreateFileNamed(folder, name, extension);
}

std::wstring KeepBeyondSession(const std::wstring& file) {
  {
    Session& session = TheSession();
    std::lock_guard<std::mutex> lock(session.mutex);
    // The lock covers only this comparison and ends with the block, so the copy below does not
    // hold up other threads.
    if (session.folder.empty() || PathFolder(file) != session.folder) return file;
  }
  const std::wstring folder = GetPrivateTempFolder();
  const std::wstring name = PathFileName(file);
  const size_t dot = name.rfind(L'.');
  // "shot.png" splits into "shot" and ".png"; without a dot, substr(0, npos) takes the whole name.
  const std::wstring kept = folder.empty() ? std::wstring()
                                           : CreateFileNamed(folder, name.substr(0, dot),
                                                             dot == std::wstring::npos ? L"" : name.substr(dot));
  // CreateFileNamed has already made an empty file to reserve the name, so the copy must be
  // allowed to overwrite it; when copying fails that placeholder is deleted.
  if (kept.empty() || !CopyFileW(file.c_str(), kept.c_str(), FALSE)) {
    if (!kept.empty()) DeleteFileW(kept.c_str());
    return file;
  }
  return kept;
}

void RemoveKeptCopies(const std::vector<std::wstring>& paths) {
  const std::wstring folder = GetPrivateTempFolder();
  if (folder.empty()) return;
  for (const std::wstring& path : paths) {
    if (path.empty() || PathFolder(ToNativeSeparators(path)) != folder) continue;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(FileSystemPath(path), ignored)) std::filesystem::remove(FileSystemPath(path), ignored);
  }
}

void ReplaceHeldFiles(const void* holder, std::vector<std::wstring> files) {
  std::vector<std::wstring> before;
  {
    Session& session = TheSession();
    std::lock_guard<std::mutex> lock(session.mutex);
    before.swap(session.held[holder]);
    // Copied rather than moved, because the loop below still compares against files. With a, b
    // held before and b, c passed now, a is deleted and b stays. An empty list gives up
    // everything.
    session.held[holder] = files;
  }
  for (const std::wstring& file : before) {
    if (std::find(files.begin(), files.end(), file) != files.end()) continue;
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(file), ignored);
  }
}

bool HoldsFile(const void* holder, const std::wstring& file) {
  Session& session = TheSession();
  std::lock_guard<std::mutex> lock(session.mutex);
  // Uses find, since operator[] would add an empty entry for an unknown holder.
  const auto held = session.held.find(holder);
  return held != session.held.end() &&
         std::find(held->second.begin(), held->second.end(), file) != held->second.end();
}

void RemoveStaleSessionFolders() { RemoveOrphanedTempFolders(kFolderPrefix); }

void RemoveSessionTempFolder() {
  Session& session = TheSession();
  std::lock_guard<std::mutex> lock(session.mutex);
  // Held files may lie outside the run's folder, where remove_all would not reach them.
  for (const auto& [holder, files] : session.held) {
    for (const std::wstring& file : files) {
      std::error_code ignored;
      std::filesystem::remove(FileSystemPath(file), ignored);
    }
  }
  std::error_code ignored;
  if (!session.folder.empty()) std::filesystem::remove_all(FileSystemPath(session.folder), ignored);
  // Closed only after the folder is removed, so that it stays marked as in use while its files are
  // being deleted.
  if (session.marker) CloseHandle(session.marker);
  session.marker = nullptr;
  session.folder.clear();
  session.held.clear();
}
