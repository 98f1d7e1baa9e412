/*
 * Lists and unpacks zip packages through minizip. ListItems walks the whole directory, checking
 * names and adding up the declared sizes, so a package can be turned down before anything is
 * written. ExtractCurrentItem unpacks the entry at which the handle stands, so the caller has to
 * position it first; a listing moves that position.
 */
#include "common/PackageArchive.h"

#include <fstream>

#include "platform/codepage.h"

namespace package_archive {
namespace {

constexpr unsigned kUtf8NameFlag = 0x800;
constexpr unsigned long kDosDirectoryAttribute = 0x10;

}  // namespace

Archive::Archive(const std::filesystem::path& file) : handle_(unzOpen64(file.c_str())) {}

Archive::~Archive() {
  if (handle_) unzClose(handle_);
}

// Refuses absolute names, drive letters and any ".." part, with either slash as separator.
// "a/../b" is refused, while "a..b" passes because only a whole part counts.
bool IsSafeItemName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find_first_of("/\\", start);
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// A null handle or a reader error returns early and leaves the verdict as ItemList starts it.
ItemList ListItems(unzFile archive, std::uint64_t limit) {
  ItemList list;
  if (!archive) return list;
  for (int status = unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return list;
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return list;
    // The reader leaves a name that fills the buffer without its zero.
    const bool whole = info.size_filename < sizeof name;
    const std::string rawName(name, whole ? info.size_filename : sizeof name);
    // Sums what the archive claims about its items, not what unpacking would really give.
    list.declared += info.uncompressed_size;
    if (!whole || !IsSafeItemName(rawName)) {
      list.verdict = Listing::kUnsafeName;
      list.unsafeName = rawName.empty() ? "(an empty name)" : rawName;
      return list;
    }
    Item item{(info.flag & kUtf8NameFlag) ? Utf8ToWide(rawName) : AnsiToWide(rawName), false};
    for (wchar_t& character : item.name)
      if (character == L'\\') character = L'/';
    item.directory = item.name.ends_with(L'/') || (info.external_fa & kDosDirectoryAttribute) != 0;
    list.items.push_back(std::move(item));
  }
  list.verdict = list.declared > limit ? Listing::kTooLarge : Listing::kListed;
  return list;
}

int ExtractCurrentItem(unzFile archive, const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (unzOpenCurrentFile(archive) != UNZ_OK) return UNZ_BADZIPFILE;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  int status = out ? UNZ_OK : UNZ_ERRNO;
  char buffer[1 << 16];
  while (status == UNZ_OK) {
    const int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
    if (read < 0) status = read;
    if (read <= 0) break;
    if (!out.write(buffer, read)) status = UNZ_ERRNO;
  }
  // Minizip reports a checksum mismatch when a fully read entry is closed, so this result counts
  // too, unless an earlier error is already held.
  const int closed = unzCloseCurrentFile(archive);
  if (status == UNZ_OK) status = closed;
  out.close();
  // Closing flushes the last bytes, so a full disk may show up only here.
  if (status == UNZ_OK && !out) status = UNZ_ERRNO;
  return status;
}

}  // namespace package_archive
