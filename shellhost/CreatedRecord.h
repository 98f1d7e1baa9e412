// What --register made in the user's folders and registry, kept in a file of its
// own, so that --unregister takes exactly that away again wherever it holds nothing
// of anyone else's: a user's folders and keys stay even when empty, and what we
// made goes even though no entry is left in it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "FileManagerEntries.h"

struct CreatedRecord {
  std::set<std::string> folders;  // go when empty
  std::set<std::wstring> keys;    // below HKEY_CLASSES_ROOT; go when they hold no key and no value
  std::string registryFile;       // the classes root's file; goes when the root holds nothing
  // Thunar's actions file, made for a user who had none (Thunar then read the
  // system's), and the digest of what it held besides our action: it goes when that
  // is all it still holds, so Thunar reads the system's file again.
  std::string thunarFile;
  std::string thunarBase;

  // Adds what an earlier registration made; what this one names comes first.
  void Add(const CreatedRecord& earlier);
};

// Where the record is kept.
std::string CreatedRecordFile(const UserFolders& folders);
// An empty record when there is none; lines that cannot be read are left out.
CreatedRecord ReadCreatedRecord(const std::string& path);
std::string CreatedRecordText(const CreatedRecord& record);

// The digest by which the record knows a text again.
std::string ContentDigest(const std::string& text);

// The registry as it stands before registering, to tell what registering makes.
struct RegistryBefore {
  std::set<std::wstring> keys;
  std::string file;
  bool fileExisted = false;
  std::vector<std::string> missingFolders;
};
RegistryBefore LookAtRegistry();
// What has been made in the registry since.
CreatedRecord RegistryMadeSince(const RegistryBefore& before);

// Takes away the keys, the registry file and the folders of the record, each only
// where it holds nothing else; Thunar's file is the entries' business.
void TakeAway(const CreatedRecord& record);
