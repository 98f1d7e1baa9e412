#include "SessionTemp.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/win32.h"

namespace {

constexpr wchar_t kFolderPrefix[] = L"zrocr-session";

struct Session {
  std::mutex mutex;
  std::wstring folder;
  HANDLE marker = nullptr;
  std::map<const void*, std::vector<std::wstring>> held;
};

// Never destroyed: workers may still make files while the process ends.
Session& TheSession() {
  static auto* session = new Session;
  return *session;
}

std::filesystem::path FileSystemPathOf(const std::wstring& path) { return std::filesystem::path(WideToUtf8(path)); }

}  // namespace

std::wstring SessionTempFolder() {
  Session& session = TheSession();
  std::lock_guard<std::mutex> lock(session.mutex);
  if (!session.folder.empty()) return session.folder;
  const std::wstring folder = CreateOwnedTempFolder(kFolderPrefix, &session.marker);
  if (folder.empty()) return {};
  session.folder = folder;
  return folder;
}

std::wstring CreateSessionTempFile(std::wstring_view prefix, std::wstring_view extension) {
  const std::wstring folder = SessionTempFolder();
  if (folder.empty()) return CreateUniqueTempFile(prefix, extension);
  return CreateUniqueTempFile(prefix, extension, folder);
}

void ReplaceHeldFiles(const void* holder, std::vector<std::wstring> files) {
  std::vector<std::wstring> before;
  {
    Session& session = TheSession();
    std::lock_guard<std::mutex> lock(session.mutex);
    before.swap(session.held[holder]);
    session.held[holder] = files;
  }
  for (const std::wstring& file : before) {
    if (std::find(files.begin(), files.end(), file) != files.end()) continue;
    std::error_code ignored;
    std::filesystem::remove(FileSystemPathOf(file), ignored);
  }
}

void RemoveStaleSessionFolders() { RemoveOrphanedTempFolders(kFolderPrefix); }

void RemoveSessionTempFolder() {
  Session& session = TheSession();
  std::lock_guard<std::mutex> lock(session.mutex);
  for (const auto& [holder, files] : session.held) {
    for (const std::wstring& file : files) {
      std::error_code ignored;
      std::filesystem::remove(FileSystemPathOf(file), ignored);
    }
  }
  std::error_code ignored;
  if (!session.folder.empty()) std::filesystem::remove_all(FileSystemPathOf(session.folder), ignored);
  if (session.marker) CloseHandle(session.marker);
  session.marker = nullptr;
  session.folder.clear();
  session.held.clear();
}
