// A ZIP archive read from memory: the skin archive of a program.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace DuiLib {

class CResourceZip {
 public:
  // Copies the bytes; false when they are not a ZIP archive.
  bool Open(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return !m_data.empty(); }
  // Reads an item by its path ("a/b.png"); "\" counts as "/" and the name is
  // compared without regard to case, as on the file system the skins come from.
  bool Read(const std::string& name, std::vector<unsigned char>& out) const;
  bool Contains(const std::string& name) const;
  // Whether every item reads whole (its CRC included): a damaged item is found at once,
  // not when a window first asks for it.
  bool EveryItemReads() const;

 private:
  std::vector<unsigned char> m_data;
  // Item names (normalised, lower case) to their places in the archive, read once.
  struct Place {
    unsigned long long directoryOffset;
    unsigned long long entryNumber;
  };
  std::map<std::string, Place> m_index;
};

}  // namespace DuiLib
