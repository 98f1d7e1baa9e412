// Whole-file writes for the entries, through the part-file writer, so a file
// manager never reads half an entry, with the folders made on the way. A file that
// is replaced keeps its link, mode and owner.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadEntryFile(const std::string& path);
// A new file may be read by everyone, and run too when executable; an executable
// file that is replaced may be run by whoever may read it.
bool WriteEntryFile(const std::string& path, const std::string& content, bool executable);
// True when the file is gone (or never was).
bool RemoveEntryFile(const std::string& path);
// The folders that writing the file would make, innermost first.
std::vector<std::string> MissingFolders(const std::string& file);

// Changes to several files made as one: when one cannot be made, every file already
// changed gets its former content and mode back and the folders made for them go
// again.
class EntryFileChanges {
 public:
  void Write(const std::string& path, const std::string& content, bool executable);
  void Remove(const std::string& path);
  // The folders that the writes would make.
  std::vector<std::string> FoldersToMake() const;
  // False with *error naming the file that could not be written or removed;
  // nothing is then left changed.
  bool Apply(std::string* error);
  // Puts every file that Apply changed back as it was, and takes the folders it
  // made away again.
  void Undo();

 private:
  struct Change {
    std::string path;
    std::optional<std::string> content;  // nothing: remove the file
    bool executable = false;
  };
  struct Former {
    std::string path;
    std::optional<std::string> content;  // nothing: there was no file
    unsigned mode = 0;
    std::vector<std::string> madeFolders;
  };
  static void Restore(const Former& former);

  std::vector<Change> changes_;
  std::vector<Former> done_;
};
