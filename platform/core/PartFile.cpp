#include "platform/partfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>

#include "PathText.h"
#include "platform/lasterror.h"

using namespace platform;

namespace {

// Tries enough serial numbers to pass the parts a crashed process of the same id left.
constexpr int kNameAttempts = 64;
// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// The file a path names, past any symbolic links: a file kept as a link (into a
// dotfiles repository, say) has its target rewritten and stays a link. The target
// need not exist yet; nothing when the links run in a loop.
std::optional<std::string> LinkTarget(std::string path) {
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  return std::nullopt;
}

std::string PartName(const std::string& path, unsigned serial) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + "." + std::to_string(getpid()) + "-" +
         std::to_string(serial) + ".part";
}

}  // namespace

CPartFile::CPartFile(const std::string& nativePath, const PartFileOptions& options)
    : path_(nativePath), options_(options) {
  static std::atomic<unsigned> serial{0};
  if (path_.empty() || path_.back() == '/') {
    Fail(EINVAL);
    return;
  }
  const std::optional<std::string> target = LinkTarget(path_);
  if (!target) {
    Fail(ELOOP);
    return;
  }
  target_ = *target;
  for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
    partPath_ = PartName(target_, ++serial);
    descriptor_ = open(partPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options_.newFileMode);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    const int error = errno;
    partPath_.clear();
    Fail(error);
    // As on Windows: what is missing is the folder, not the file being made.
    if (error == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    return;
  }
  // A file that is replaced keeps who may read it, and its owner where we may give
  // it (the owner first: a change of owner clears the set-id bits).
  struct stat existing {};
  if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if (fchown(descriptor_, existing.st_uid, existing.st_gid) != 0) {
      // Not ours to give: the file stays the writer's, as any new one would.
    }
    fchmod(descriptor_, existing.st_mode & 07777);
  }
}

CPartFile::CPartFile(std::wstring_view path, const PartFileOptions& options) : CPartFile(NativePath(path), options) {}

CPartFile::~CPartFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!committed_ && !partPath_.empty()) unlink(partPath_.c_str());
}

bool CPartFile::Fail(int error) {
  failed_ = true;
  SetLastErrorFromErrno(error);
  return false;
}

bool CPartFile::Write(std::string_view bytes) {
  if (descriptor_ < 0 || failed_) return failed_ ? false : Fail(EBADF);
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return Fail(count < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

bool CPartFile::Commit() {
  if (descriptor_ < 0 || failed_) return failed_ ? false : Fail(EBADF);
  int error = 0;
  if (options_.flushToDisk && fsync(descriptor_) != 0) error = errno;
  if (close(descriptor_) != 0 && !error) error = errno;
  descriptor_ = -1;
  if (!error && rename(partPath_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) return Fail(error);
  committed_ = true;
  return true;
}

bool WriteWholeFile(const std::string& nativePath, std::string_view bytes, const PartFileOptions& options) {
  CPartFile file(nativePath, options);
  return file.Write(bytes) && file.Commit();
}

bool WriteWholeFile(std::wstring_view path, std::string_view bytes, const PartFileOptions& options) {
  return WriteWholeFile(NativePath(path), bytes, options);
}
