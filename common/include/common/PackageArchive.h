// Reading an update package, a ZIP archive, for the service client and the updater
// alike: every item's name is checked and every declared size summed before a single
// byte is written, so that an unsafe or oversized package is refused whole.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace package_archive {

// What a package may unpack to in all, by the sizes its own directory declares.
constexpr std::uint64_t kLargestUnpackedPackage = 512ull << 20;

// The archive, closed when it ends. Holds null when the file is no ZIP archive.
class Archive {
 public:
  explicit Archive(const std::filesystem::path& file);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile get() const { return handle_; }

 private:
  unzFile handle_;
};

struct Item {
  // Read as UTF-8 when the archive marks it so, else in the ANSI code page; "/"
  // between folders whichever separator the archive used.
  std::wstring name;
  bool directory = false;  // ends with a separator or carries the folder attribute
};

enum class Listing {
  kListed,
  kUnreadable,  // no archive, or its directory cannot be read to its end
  kUnsafeName,  // an item would land outside the folder it is unpacked into
  kTooLarge,    // the items declare more than the limit
};

struct ItemList {
  Listing verdict = Listing::kUnreadable;
  std::vector<Item> items;  // in the archive's order
  std::string unsafeName;   // with kUnsafeName, for the log
  std::uint64_t declared = 0;
};

// True for an item name that stays inside the folder it is unpacked into: relative,
// without a drive, and without a ".." part (either separator counts).
bool IsSafeItemName(const std::string& name);

// Every item, or the verdict that refuses the package. A name of 1024 bytes or more
// counts as unsafe: no path of ours is that long. The reader never yields more than an
// item declares, so the declared sizes bound what unpacking writes.
ItemList ListItems(unzFile archive, std::uint64_t limit);

// Writes the current item to the file, making its folder; UNZ_OK when all of it was
// written, else the reader's error (UNZ_CRCERROR for an item whose sizes lie) or
// UNZ_ERRNO when the file could not be written.
int ExtractCurrentItem(unzFile archive, const std::filesystem::path& file);

}  // namespace package_archive
