// Files that take their name only once they are whole. The content is written into
// a part file beside the file (same folder, so the rename never crosses file
// systems) and renamed over it when complete: a full disk, a refused folder, a
// crash or a reader at the same moment meets the earlier file, or none, never a
// cut one. Every writer of a file that a person or another program reads (outputs,
// documents, settings stores, hand-over files) goes through here.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

struct PartFileOptions {
  // Mode of a new file, narrowed by the umask as open() does; a file that is
  // replaced keeps its own mode, and its owner where the writer may give it.
  unsigned newFileMode = 0666;
  // Waits for the content to reach the disk before the rename, for stores that must
  // survive a power cut. Outputs do without: the local file systems reserve space as
  // they are written to, so a full disk shows without it, and a flush stalls for
  // seconds on a busy disk.
  bool flushToDisk = false;
};

// One file being written. The content goes into PartPath(), by Write or by a
// library handed that path; Commit puts it in place. A part that is not committed
// is removed when the object ends. A path that is a symbolic link has the link's
// target replaced, so that the link stays. Failures set the last error (ERROR_DISK_FULL
// for a full disk, ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED for a refused place).
class CPartFile {
 public:
  // A UTF-8 file-system path, or wide text with "\" or "/" separators.
  explicit CPartFile(const std::string& nativePath, const PartFileOptions& options = {});
  explicit CPartFile(std::wstring_view path, const PartFileOptions& options = {});
  ~CPartFile();
  CPartFile(const CPartFile&) = delete;
  CPartFile& operator=(const CPartFile&) = delete;

  // False when the part file could not be made; Write and Commit then fail too.
  bool Created() const { return descriptor_ >= 0 || committed_; }
  // A hidden name in the file's folder, unique to this process and object.
  const std::string& PartPath() const { return partPath_; }
  const std::string& Path() const { return path_; }
  // Appends bytes to the part file.
  bool Write(std::string_view bytes);
  // Closes the part file and renames it over the file.
  bool Commit();

 private:
  bool Fail(int error);

  std::string path_;
  std::string target_;  // path_ past its links, the file that is replaced
  std::string partPath_;
  PartFileOptions options_;
  int descriptor_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

// The whole new content of a file, through a part file: true when it is in place;
// false, with the last error set, leaves the file as it was.
bool WriteWholeFile(const std::string& nativePath, std::string_view bytes, const PartFileOptions& options = {});
bool WriteWholeFile(std::wstring_view path, std::string_view bytes, const PartFileOptions& options = {});
