/*
 * Builds a file under a temporary name and renames it into place; unless Commit succeeded, the
 * destructor removes the temporary file.
 */
#include "AtomicFile.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace docwright {
namespace {

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::filesystem::path target(path_);
  std::string hidden = "." + target.filename().string() + ".part-" + std::to_string(getpid()) + "-" +
                       std::to_string(temporaryCounter++);
  // The same folder keeps the rename within one file system. In process 42, the first object for
  // a.docx gets .a.docx.part-42-0.
  temporaryPath_ = (target.parent_path() / hidden).string();
}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporaryPath_, ignored);
}

bool AtomicFile::Commit() {
  std::error_code error;
  std::filesystem::rename(temporaryPath_, path_, error);
  committed_ = !error;
  return committed_;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  AtomicFile file(path);
  {
    std::ofstream out(file.TemporaryPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so the check below also catches a write that fails only
    // then.
    out.close();
    if (!out) return false;
  }
  return file.Commit();
}

}  // namespace docwright
