/*
 * Reads whole files and replaces them so that a reader opening the path finds the old content or
 * the new, not a mixture. New content goes to a temporary file beside the target, is synced, and
 * is then renamed over it. Neither function takes FileWriteLock, so code that reads, changes and
 * replaces a file must hold one throughout.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

#include "PathText.h"

namespace platform {
namespace {

// One mutex per path text, made on first use. The table is never freed, so the reference stays
// valid even during program exit.
std::mutex& LockFor(const std::string& path) {
  static auto* tableLock = new std::mutex;
  static auto* locks = new std::map<std::string, std::unique_ptr<std::mutex>>;
  std::lock_guard guard(*tableLock);
  auto& entry = (*locks)[path];
  if (!entry) entry = std::make_unique<std::mutex>();
  return *entry;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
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
  // After the loop count is 0 at the end of the file and negative on a real error; partial content
  // is then dropped.
  if (count < 0) return std::nullopt;
  return content;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content, unsigned newFileMode) {
  std::string temporary = path + ".XXXXXX";
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    SetLastErrorFromErrno();
    return false;
  }
  struct stat existing {};
  // mkstemp creates the file for its owner only, so the replaced file's permissions are carried
  // over.
  fchmod(descriptor, stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode);
  size_t written = 0;
  int error = 0;
  while (written < content.size()) {
    ssize_t count = write(descriptor, content.data() + written, content.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      error = count < 0 ? errno : EIO;
      break;
    }
    written += count;
  }
  // Synced before the rename, so the name does not come to point at unwritten data. The first
  // error is the one reported.
  if (!error && fsync(descriptor) != 0) error = errno;
  if (close(descriptor) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    SetLastErrorFromErrno(error);
    return false;
  }
  return true;
}

FileWriteLock::FileWriteLock(const std::string& path) : threadLock_(LockFor(path)) {
  // The folder is locked, not the file, because each rename puts a different file under the path.
  folderDescriptor_ = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor_ >= 0) flock(folderDescriptor_, LOCK_EX);
}

FileWriteLock::~FileWriteLock() {
  if (folderDescriptor_ >= 0) close(folderDescriptor_);  // closing releases the lock
}

}  // namespace platform
