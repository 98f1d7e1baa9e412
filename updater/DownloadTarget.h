// Where an update file is downloaded to, derived from its address.
#pragma once

#include <string>

struct DownloadTarget {
  std::wstring folder;     // with a trailing separator; empty when no private folder could be had
  std::wstring fileName;   // the address's last part
  std::wstring path;       // folder + fileName
  std::wstring extension;  // after the last dot, ASCII letters lower-cased
};

// The download folder: "zrupdate/" in this user's private temp folder, created with
// mode 0700. Empty when it cannot be made private.
std::wstring PrepareDownloadFolder();
// Empties the download folder of what earlier runs left (a run killed in the middle of a
// download, an installer handed over) when no other updater of this user is alive. The
// run keeps a mark that other updaters see until it ends.
void RemoveStaleDownloads();

// The address's last part must stay a bare file name in the download folder.
DownloadTarget MakeDownloadTarget(const std::wstring& url, const std::wstring& folder);

// A name that names a file in one folder: no separator, not "." or "..", not empty.
bool IsBareFileName(const std::wstring& name);
// A product key reaches a mutex name, a URL path and a file name: letters, digits,
// '_' and '-' only.
bool IsPlainWord(const std::wstring& text);
