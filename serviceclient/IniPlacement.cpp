/*
 * Finds a place for main.ini by actually writing to candidate files rather than by checking
 * rights. ChooseIniPath tries the current folder, then the library's own, and only then calls the
 * supplied search. UserIniFolders lists candidates for such a search, and FindWritableIniFolder
 * returns the first that takes a write.
 */
#include "IniPlacement.h"

#include <cstdio>
#include <cwchar>
#include <random>

#include "TextConversion.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

bool PathExists(const std::string& ansiPath) { return GetFileAttributesA(ansiPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

}  // namespace

bool WriteIniProbe(const std::string& iniPath) {
  // The path needs its folder: Windows would put a bare file name into the Windows folder.
  return WritePrivateProfileStringA("test", "test", "0", iniPath.c_str()) != FALSE;
}

std::string ChooseIniPath(const IniPlacementInputs& inputs) {
  std::string chosen;
  // Trailing separators are removed before one is added, so "C:\" gives "C:/main.ini".
  const std::string inCurrentFolder =
      WideToAnsiString(WithoutTrailingSeparator(inputs.currentFolder)) + "/main.ini";
  const std::string inOwnFolderAnsi = FormatString("%smain.ini", WideToAnsiString(inputs.ownModuleFolder).c_str());

  // The probe runs first because it creates a missing file, which the second test then confirms is
  // there. Its test entry stays in main.ini.
  if (!inputs.currentFolder.empty() && WriteIniProbe(inCurrentFolder) && PathExists(inCurrentFolder)) {
    chosen = inCurrentFolder;
  } else if (!inputs.ownModuleFolder.empty() && WriteIniProbe(inOwnFolderAnsi) && PathExists(inOwnFolderAnsi)) {
    chosen = inOwnFolderAnsi;
  } else {
    // An unset function counts as finding no folder.
    const std::wstring folder = inputs.findWritableFolder ? inputs.findWritableFolder() : std::wstring();
    if (!folder.empty()) {
      chosen = WideToAnsiString(WithoutTrailingSeparator(folder)) + "/main.ini";
    } else {
      chosen = inOwnFolderAnsi;
      std::fprintf(stderr, "main.ini cannot be written in any folder of ours; settings are not kept\n");
    }
  }
  std::printf("%s\n", chosen.c_str());
  std::fflush(stdout);
  return chosen;
}

std::wstring FindWritableIniFolder(const std::vector<std::wstring>& folders) {
  for (const std::wstring& folder : folders) {
    const std::wstring name = WithoutTrailingSeparator(folder);
    if (name.empty()) continue;
    std::wstring probeFile = name + L"/test.ini";
    // A test.ini that is already there is someone else's: probe beside it under a
    // name of our own instead of writing into it or deleting it.
    std::random_device random;
    // After 100 names that are all taken, the folder is skipped rather than an existing file
    // touched.
    for (int attempt = 0; PathExists(probeFile) && attempt < 100; ++attempt)
      probeFile = name + FormatWString(L"/test-%08x.ini", static_cast<unsigned>(random()));
    if (PathExists(probeFile)) continue;
    const bool written = WriteIniProbe(WideToAnsiString(probeFile));
    // The name was free before the probe, so a file found now came from it. It is removed even if
    // the write reported failure.
    if (PathExists(probeFile)) DeleteFileW(probeFile.c_str());
    if (written) return name;
  }
  return {};
}

std::vector<std::wstring> UserIniFolders() {
  std::vector<std::wstring> folders;
  wchar_t appData[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  // Zero means the variable is unset or empty; a value of MAX_PATH or more is the size needed,
  // with no usable text in the buffer.
  if (length > 0 && length < MAX_PATH) {
    // A folder of our own inside it: a main.ini of another program may lie in APPDATA itself.
    const std::wstring own = WithoutTrailingSeparator(appData) + L"/Helmclient";
    // The result is not checked, since the call also fails when the folder already exists.
    CreateDirectoryW(own.c_str(), nullptr);
    folders.push_back(own);
  }
  const std::wstring temp = GetPrivateTempFolder();
  if (!temp.empty()) folders.push_back(temp);
  return folders;
}

}  // namespace Talk2Svr
