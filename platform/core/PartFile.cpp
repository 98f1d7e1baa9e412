#include "platform/partfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "PathText.h"
#include "platform/lasterror.h"

using namespace platform;

namespace {

// Tries enough serial numbers to pass the parts a crashed process of the same id left.
constexpr int kNameAttempts = 64;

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
  for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
    partPath_ = PartName(path_, ++serial);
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
  // A file that is replaced keeps who may read it.
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) fchmod(descriptor_, existing.st_mode & 07777);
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
  if (!error && rename(partPath_.c_str(), path_.c_str()) != 0) error = errno;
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
