/*
 * Writes a ZIP archive from entries held in memory and reads back one entry or the list of names,
 * all through minizip. WriteZip works directly on the path it is given and does not remove the
 * file on failure, so putting a finished archive in place is the caller's part. The two readers
 * return nothing on a failed open or entry lookup.
 */
#include "ZipArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <ctime>

namespace docwright {
namespace {

// 268435456 bytes. Checking the declared size against this before allocating bounds the memory
// used and keeps the size within minizip's unsigned and int parameters.
constexpr size_t kLargestEntry = 256u << 20;

// Closes the archive on every return path of the readers; a failed open leaves a null handle,
// which is skipped.
struct UnzipCloser {
  unzFile file;
  ~UnzipCloser() {
    if (file) unzClose(file);
  }
};

}  // namespace

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  // Every entry carries the time of writing, in local time as zip readers show it.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // minizip is given the full year, while tm_year counts from 1900: 100 becomes 2000. The month
    // is zero-based on both sides and passes unchanged.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // The first step that fails ends the chain, and the archive is still closed to release its
    // handle.
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, content.size() >= 0xFFFFFFFFu) != ZIP_OK ||
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      zipClose(zip, nullptr);
      return false;
    }
  }
  // Closing writes the central directory, without which readers find no entries, so success is
  // known only from this result.
  return zipClose(zip, nullptr) == ZIP_OK;
}

std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name) {
  UnzipCloser archive{unzOpen64(path.c_str())};
  // The 1 asks for a case-sensitive match of the entry name.
  if (!archive.file || unzLocateFile(archive.file, name.c_str(), 1) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive.file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > kLargestEntry || unzOpenCurrentFile(archive.file) != UNZ_OK)
    return std::nullopt;
  std::string content(static_cast<size_t>(info.uncompressed_size), '\0');
  int read = content.empty() ? 0 : unzReadCurrentFile(archive.file, content.data(), static_cast<unsigned>(content.size()));
  bool intact = unzCloseCurrentFile(archive.file) == UNZ_OK;  // checks the CRC
  // A negative error code or a short count differs from the size and fails here, as does a
  // checksum mismatch.
  if (read != static_cast<int>(content.size()) || !intact) return std::nullopt;
  return content;
}

std::optional<std::vector<std::string>> ListZipEntries(const std::string& path) {
  UnzipCloser archive{unzOpen64(path.c_str())};
  if (!archive.file) return std::nullopt;
  std::vector<std::string> names;
  for (int status = unzGoToFirstFile(archive.file); status == UNZ_OK; status = unzGoToNextFile(archive.file)) {
    // The name is read at its own length: the reader ends a name that fills its buffer without a zero.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive.file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    std::string name(info.size_filename, '\0');
    // The first call gave the name's length and this one fills the buffer; an empty name needs no
    // second call.
    if (!name.empty() && unzGetCurrentFileInfo64(archive.file, nullptr, name.data(), static_cast<uLong>(name.size()),
                                                 nullptr, 0, nullptr, 0) != UNZ_OK)
      return std::nullopt;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace docwright
