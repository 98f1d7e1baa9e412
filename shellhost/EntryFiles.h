// Whole-file writes for the entries, through the part-file writer, so a file
// manager never reads half an entry, with the folders made on the way.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadEntryFile(const std::string& path);
bool WriteEntryFile(const std::string& path, const std::string& content, bool executable);
// True when the file is gone (or never was).
bool RemoveEntryFile(const std::string& path);

// Changes to several files made as one: when one cannot be made, every file already
// changed gets its former content back and the folders made for them go again.
class EntryFileChanges {
 public:
  void Write(const std::string& path, const std::string& content, bool executable);
  void Remove(const std::string& path);
  // False with *error naming the file that could not be changed; nothing is then
  // left changed.
  bool Apply(std::string* error);

 private:
  struct Change {
    std::string path;
    std::optional<std::string> content;  // nothing: remove the file
    bool executable = false;
  };
  struct Former {
    std::string path;
    std::optional<std::string> content;  // nothing: there was no file
    bool executable = false;
    std::vector<std::string> madeFolders;
  };
  static void Restore(const Former& former);

  std::vector<Change> changes_;
};
