#include "EntryFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool WriteEntryFile(const std::string& path, const std::string& content, bool executable) {
  std::error_code error;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), error);
  const fs::path temporary = target.string() + ".writing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  const fs::perms mode = executable ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec
                                    : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read;
  fs::permissions(temporary, mode, error);
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
  return !error && fs::exists(target);
}

bool RemoveEntryFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  return !fs::exists(path, error);
}
