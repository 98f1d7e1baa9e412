// Every document is written under a temporary name beside its place and renamed
// into place when complete, so a join that runs while a page is being written
// sees either no page or the whole page.
#pragma once

#include <string>

namespace docwright {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless it was committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // A hidden name in the same folder, unique to this process and object.
  const std::string& TemporaryPath() const { return temporaryPath_; }
  // Renames the temporary file to the final path; false when that fails.
  bool Commit();

 private:
  std::string path_;
  std::string temporaryPath_;
  bool committed_ = false;
};

// Writes bytes through an AtomicFile.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace docwright
