#include "EntryFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/partfile.h"

namespace fs = std::filesystem;

namespace {

bool IsExecutable(const fs::path& file) {
  std::error_code error;
  return (fs::status(file, error).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The folders that writing the file would make, innermost first.
std::vector<std::string> MissingFolders(const fs::path& file) {
  std::vector<std::string> missing;
  std::error_code error;
  for (fs::path folder = file.parent_path(); !folder.empty() && !fs::exists(folder, error);
       folder = folder.parent_path()) {
    missing.push_back(folder.string());
    if (folder == folder.parent_path()) break;
  }
  return missing;
}

}  // namespace

std::optional<std::string> ReadEntryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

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
  return file.Commit() && fs::is_regular_file(target, error);
}

bool RemoveEntryFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  return !fs::exists(path, error);
}

void EntryFileChanges::Write(const std::string& path, const std::string& content, bool executable) {
  changes_.push_back({path, content, executable});
}

void EntryFileChanges::Remove(const std::string& path) { changes_.push_back({path, std::nullopt, false}); }

void EntryFileChanges::Restore(const Former& former) {
  if (former.content)
    WriteEntryFile(former.path, *former.content, former.executable);
  else
    RemoveEntryFile(former.path);
  std::error_code error;
  for (const std::string& folder : former.madeFolders) fs::remove(folder, error);  // only when empty
}

bool EntryFileChanges::Apply(std::string* error) {
  std::vector<Former> done;
  for (const Change& change : changes_) {
    Former former{change.path, std::nullopt, false, MissingFolders(change.path)};
    std::error_code missing;
    // Whatever stands in the file's place must be a file whose content can be kept.
    bool made = !fs::exists(change.path, missing);
    if (!made && fs::is_regular_file(change.path, missing)) {
      former.content = ReadEntryFile(change.path);
      former.executable = IsExecutable(change.path);
      made = former.content.has_value();
    }
    const bool touched = made;
    if (touched)
      made = change.content ? WriteEntryFile(change.path, *change.content, change.executable)
                            : RemoveEntryFile(change.path);
    if (!made) {
      *error = "cannot write " + change.path;
      if (touched) Restore(former);
      for (auto earlier = done.rbegin(); earlier != done.rend(); ++earlier) Restore(*earlier);
      return false;
    }
    done.push_back(std::move(former));
  }
  return true;
}
