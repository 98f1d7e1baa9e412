#include "StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

namespace platform {
namespace {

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
  std::string content;
  char chunk[65536];
  ssize_t count;
  while ((count = read(descriptor, chunk, sizeof(chunk))) > 0 || (count < 0 && errno == EINTR))
    if (count > 0) content.append(chunk, count);
  close(descriptor);
  if (count < 0) return std::nullopt;
  return content;
}

FileWriteLock::FileWriteLock(const std::string& path) : threadLock_(LockFor(path)) {
  folderDescriptor_ = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor_ >= 0) flock(folderDescriptor_, LOCK_EX);
}

FileWriteLock::~FileWriteLock() {
  if (folderDescriptor_ >= 0) close(folderDescriptor_);  // closing releases the lock
}

}  // namespace platform
