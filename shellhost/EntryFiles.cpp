/*
 * Reads, writes and removes whole files, and makes a queue of such changes take effect together.
 * Write and Remove only queue; Apply works through the queue in order and notes before each change
 * what stood at the path, which is what Undo later puts back. When a change fails, its own path is
 * restored first, then the earlier ones, newest first.
 */
#include "EntryFiles.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/partfile.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kNewEntryMode = 0644;
constexpr unsigned kNewExecutableMode = 0755;

// The mode of the file the path names, through any link; nothing when none.
std::optional<unsigned> FileMode(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return std::nullopt;
  return static_cast<unsigned>(status.permissions() & fs::perms::mask);
}

// The whole content through a part file; with a mode, the file takes it whatever
// it had.
bool WriteWhole(const std::string& path, const std::string& content, unsigned newMode,
                std::optional<unsigned> mode) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  CPartFile file(path, PartFileOptions{newMode});
  if (!file.Write(content)) return false;
  // The mode goes on the part file before Commit, so the entry appears under its own name with the
  // mode already set.
  if (mode) fs::permissions(file.PartPath(), static_cast<fs::perms>(*mode), error);
  return file.Commit() && fs::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> MissingFolders(const std::string& file) {
  std::vector<std::string> missing;
  std::error_code error;
  for (fs::path folder = fs::path(file).parent_path(); !folder.empty() && !fs::exists(folder, error);
       folder = folder.parent_path()) {
    missing.push_back(folder.string());
    // The root is its own parent, so without this the walk would not end if even the root were
    // reported missing.
    if (folder == folder.parent_path()) break;
  }
  return missing;
}

std::optional<std::string> ReadEntryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file sets the fail bit of content, not the bad bit of in, so it comes back as an
  // empty string and not as nothing.
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

bool WriteEntryFile(const std::string& path, const std::string& content, bool executable) {
  // Each read bit, moved down two places, becomes the run bit of the same class: 0640 gives 0440
  // >> 2 = 0110, and so 0750.
  std::optional<unsigned> mode;
  // An earlier entry of ours may have lost its run bits: a script must run.
  if (executable)
    if (const std::optional<unsigned> earlier = FileMode(path)) mode = *earlier | ((*earlier & 0444) >> 2);
  return WriteWhole(path, content, executable ? kNewExecutableMode : kNewEntryMode, mode);
}

bool RemoveEntryFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  return !fs::exists(fs::symlink_status(path, error));
}

void EntryFileChanges::Write(const std::string& path, const std::string& content, bool executable) {
  changes_.push_back({path, content, executable});
}

void EntryFileChanges::Remove(const std::string& path) { changes_.push_back({path, std::nullopt, false}); }

std::vector<std::string> EntryFileChanges::FoldersToMake() const {
  std::set<std::string> folders;
  for (const Change& change : changes_)
    if (change.content)
      for (const std::string& folder : MissingFolders(change.path)) folders.insert(folder);
  return {folders.begin(), folders.end()};
}

void EntryFileChanges::Restore(const Former& former) {
  if (former.content)
    WriteWhole(former.path, *former.content, former.mode, former.mode);
  else
    RemoveEntryFile(former.path);
  std::error_code error;
  // madeFolders runs innermost first, so an inner folder is gone before its parent is tried.
  for (const std::string& folder : former.madeFolders) fs::remove(folder, error);  // only when empty
}

bool EntryFileChanges::Apply(std::string* error) {
  done_.clear();
  for (const Change& change : changes_) {
    Former former{change.path, std::nullopt, 0, change.content ? MissingFolders(change.path) : std::vector<std::string>{}};
    std::error_code missing;
    // Whatever stands in the file's place (a link to no file included) must be a
    // file whose content and mode can be kept.
    bool made = !fs::exists(fs::symlink_status(change.path, missing));
    if (!made) {
      const std::optional<unsigned> mode = FileMode(change.path);
      former.content = mode ? ReadEntryFile(change.path) : std::nullopt;
      former.mode = mode.value_or(0);
      made = former.content.has_value();
    }
    // A path refused above must not reach Restore: former.content is empty there, which Restore
    // takes as "no file", and it would remove what stands in the place.
    const bool touched = made;
    if (touched)
      made = change.content ? WriteEntryFile(change.path, *change.content, change.executable)
                            : RemoveEntryFile(change.path);
    if (!made) {
      *error = (change.content ? "cannot write " : "cannot remove ") + change.path;
      // This change is not in done_ yet, so Undo would not reach it.
      if (touched) Restore(former);
      Undo();
      return false;
    }
    done_.push_back(std::move(former));
  }
  return true;
}

void EntryFileChanges::Undo() {
  // Newest first matters when one path was changed twice: a script removed and then written under
  // the same name is first removed again, then gets its old content.
  for (auto earlier = done_.rbegin(); earlier != done_.rend(); ++earlier) Restore(*earlier);
  done_.clear();
}
