/*
 * Remembers which registry keys, files and folders a registration made, so that removal leaves
 * what was there before. LookAtRegistry must run before the registration writes and
 * RegistryMadeSince after it, because the record is the difference between the two states.
 * CreatedRecordText stores the record as tab-separated lines, ReadCreatedRecord reads them back,
 * and TakeAway deletes the keys, registry file and folders they name.
 */
#include "CreatedRecord.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "CommandQuoting.h"
#include "EntryFiles.h"
#include "HandlerRegistry.h"
#include "common/Md5.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHeading = "# What zrocrmenu-host --register made; zrocrmenu-host --unregister takes it away again.";

// The inverse of KeyFileText, which writes each field of a line.
std::string Unescaped(const std::string& text) {
  std::string plain;
  for (size_t at = 0; at < text.size(); ++at) {
    // A backslash at the very end has nothing to escape and is kept.
    if (text[at] != '\\' || at + 1 == text.size()) {
      plain += text[at];
      continue;
    }
    switch (text[++at]) {
      case 'n': plain += '\n'; break;
      case 't': plain += '\t'; break;
      case 'r': plain += '\r'; break;
      default: plain += text[at];
    }
  }
  return plain;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Splitting comes before unescaping: KeyFileText writes a tab inside a field as \t, so a raw tab
  // can only be a separator.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(Unescaped(field));
  return fields;
}

// Folders and keys in the order they can go: what lies inside before what holds it.
template <typename Text>
std::vector<Text> DeepestFirst(const std::set<Text>& paths, typename Text::value_type separator) {
  std::vector<Text> ordered(paths.begin(), paths.end());
  auto depth = [&](const Text& path) { return std::count(path.begin(), path.end(), separator); };
  // Depth is the number of separators, so a/b/c with two goes before a/b with one.
  std::stable_sort(ordered.begin(), ordered.end(), [&](const Text& a, const Text& b) { return depth(a) > depth(b); });
  return ordered;
}

}  // namespace

void CreatedRecord::Add(const CreatedRecord& earlier) {
  folders.insert(earlier.folders.begin(), earlier.folders.end());
  keys.insert(earlier.keys.begin(), earlier.keys.end());
  if (registryFile.empty()) registryFile = earlier.registryFile;
  // File and base are taken over as a pair, so that a base does not end up beside another file.
  if (thunarFile.empty()) {
    thunarFile = earlier.thunarFile;
    thunarBase = earlier.thunarBase;
  }
}

std::string CreatedRecordFile(const UserFolders& folders) {
  return (fs::path(folders.data) / "zrocrmenu-host/created").string();
}

CreatedRecord ReadCreatedRecord(const std::string& path) {
  CreatedRecord record;
  std::istringstream lines(ReadEntryFile(path).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    // The heading has no tab and yields one field, so it is skipped, like a line with an unknown
    // first word or a wrong field count.
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() == 2 && fields[0] == "folder") record.folders.insert(fields[1]);
    if (fields.size() == 2 && fields[0] == "key") record.keys.insert(Utf8ToWide(fields[1]));
    if (fields.size() == 2 && fields[0] == "registry") record.registryFile = fields[1];
    if (fields.size() == 3 && fields[0] == "thunar") {
      record.thunarFile = fields[1];
      record.thunarBase = fields[2];
    }
  }
  return record;
}

std::string CreatedRecordText(const CreatedRecord& record) {
  std::ostringstream text;
  text << kHeading << "\n";
  for (const std::string& folder : record.folders) text << "folder\t" << KeyFileText(folder) << "\n";
  for (const std::wstring& key : record.keys) text << "key\t" << KeyFileText(WideToUtf8(key)) << "\n";
  if (!record.registryFile.empty()) text << "registry\t" << KeyFileText(record.registryFile) << "\n";
  if (!record.thunarFile.empty())
    text << "thunar\t" << KeyFileText(record.thunarFile) << "\t" << KeyFileText(record.thunarBase) << "\n";
  return text.str();
}

std::string ContentDigest(const std::string& text) { return Md5OfString(text); }

RegistryBefore LookAtRegistry() {
  RegistryBefore before;
  before.keys = ClassKeys();
  before.file = RegistryTreeFile(HKEY_CLASSES_ROOT);
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as a file that was there.
  before.fileExisted = fs::exists(fs::symlink_status(before.file, error));
  before.missingFolders = MissingFolders(before.file);
  return before;
}

CreatedRecord RegistryMadeSince(const RegistryBefore& before) {
  CreatedRecord made;
  for (const std::wstring& key : ClassKeys())
    if (!before.keys.count(key)) made.keys.insert(key);
  std::error_code error;
  if (!before.fileExisted && fs::exists(before.file, error)) made.registryFile = before.file;
  // Folders missing beforehand are recorded without a check that they exist now; TakeAway passes
  // over those that do not.
  made.folders.insert(before.missingFolders.begin(), before.missingFolders.end());
  return made;
}

void TakeAway(const CreatedRecord& record) {
  RemoveEmptyClassKeys(DeepestFirst(record.keys, L'\\'));
  std::error_code error;
  // The keys go first, or the root could not be empty here; a recorded path other than the current
  // registry file is left alone.
  if (!record.registryFile.empty() && record.registryFile == RegistryTreeFile(HKEY_CLASSES_ROOT) && ClassesRootEmpty())
    fs::remove(record.registryFile, error);
  // Folders come last, since the registry file may lie in one of them. A link to a folder does not
  // count as a directory here and stays.
  for (const std::string& folder : DeepestFirst(record.folders, '/'))
    if (fs::is_directory(fs::symlink_status(folder, error))) fs::remove(folder, error);  // only when empty
}
