/*
 * Reads whole files into memory and serialises the writers of a file. A writer holds a
 * FileWriteLock across its read, change and replace; it first takes the path's mutex, then an
 * flock on the folder, and gives them up in the reverse order. Readers take no lock here.
 */
#include "StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace platform {
namespace {

// Entries are not erased, so the returned reference stays good for the life of the process. The
// key is the path's exact text: two spellings of one file get two mutexes.
std::mutex& LockFor(const std::string& path) {
  static auto* tableLock = new std::mutex;
  static auto* locks = new std::map<std::string, std::unique_ptr<std::mutex>>;
  std::lock_guard guard(*tableLock);
  auto& entry = (*locks)[path];
  if (!entry) entry = std::make_unique<std::mutex>();
  return *entry;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  // Read in as few calls as the file's size allows: each call can cost far more than
  // the copy it makes (a main.ini that a long history has grown is megabytes).
  struct stat status {};
  const size_t expected = fstat(descriptor, &status) == 0 && status.st_size > 0 ? static_cast<size_t>(status.st_size) : 0;
  // The spare byte lets the end be seen without growing: a 100000-byte file gets 100001, so the
  // second read still has room and returns 0.
  std::string content(std::max<size_t>(expected + 1, 65536), '\0');
  size_t used = 0;
  ssize_t count;
  while (true) {
    // A read with no room left also returns 0 and would pass for the end of the file.
    if (used == content.size()) content.resize(content.size() * 2);
    count = read(descriptor, content.data() + used, content.size() - used);
    if (count > 0) used += static_cast<size_t>(count);
    else if (count == 0 || errno != EINTR) break;
  }
  close(descriptor);
  if (count < 0) return std::nullopt;
  content.resize(used);
  return content;
}

bool FolderTakesFiles(const std::string& path) { return access(FolderOf(path).c_str(), W_OK | X_OK) == 0; }

FileWriteLock::FileWriteLock(const std::string& path) : threadLock_(LockFor(path)) {
  folderDescriptor_ = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Each open has its own flock, so a thread that already holds the lock of another file in this
  // folder would wait for itself.
  if (folderDescriptor_ >= 0) flock(folderDescriptor_, LOCK_EX);
}

FileWriteLock::~FileWriteLock() {
  if (folderDescriptor_ >= 0) close(folderDescriptor_);  // closing releases the lock
}

}  // namespace platform
