#include "EntryFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/partfile.h"

namespace fs = std::filesystem;

bool WriteEntryFile(const std::string& path, const std::string& content, bool executable) {
  std::error_code error;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), error);
  CPartFile file(path);
  if (!file.Write(content)) return false;
  // Whatever mode an earlier entry had: a script must run, and every entry be readable.
  const fs::perms mode = executable ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec
                                    : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read;
  fs::permissions(file.PartPath(), mode, error);
  return file.Commit() && fs::exists(target, error);
}

bool RemoveEntryFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  return !fs::exists(path, error);
}
