// Whole-file reads and the write lock of the platform's small stores (ini files, the
// registry): a writer takes the file's lock, reads, changes and writes the whole file
// again through a part file (platform/partfile.h), so readers never see half a file.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> ReadWholeFile(const std::string& path);

// Whether a whole-file write of the file could replace it: its folder takes new files.
bool FolderTakesFiles(const std::string& path);

// Holds the lock of one file against other threads (an in-process mutex per path)
// and other processes (an flock on the file's folder; the file itself cannot carry
// the lock, because each write replaces it).
class FileWriteLock {
 public:
  explicit FileWriteLock(const std::string& path);
  ~FileWriteLock();
  FileWriteLock(const FileWriteLock&) = delete;
  FileWriteLock& operator=(const FileWriteLock&) = delete;
  // False when the folder cannot be opened (it does not exist).
  bool Held() const { return folderDescriptor_ >= 0; }

 private:
  std::unique_lock<std::mutex> threadLock_;
  int folderDescriptor_ = -1;
};

}  // namespace platform
