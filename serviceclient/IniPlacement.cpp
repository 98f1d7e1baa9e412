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

// "C:\Users\x" gives "C:"; an absolute Linux path lies on the root drive, named "".
std::wstring DriveOfPath(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

}  // namespace

bool WriteIniProbe(const std::string& iniPath) {
  return WritePrivateProfileStringA("test", "test", "0", iniPath.c_str()) != FALSE;
}

std::string ChooseIniPath(const IniPlacementInputs& inputs) {
  std::string chosen;
  const std::string inCurrentFolder =
      WideToAnsiString(WithoutTrailingSeparator(inputs.currentFolder)) + "/main.ini";
  const std::string inOwnFolderAnsi = FormatString("%smain.ini", WideToAnsiString(inputs.ownModuleFolder).c_str());

  if (!inputs.currentFolder.empty() && WriteIniProbe(inCurrentFolder) && PathExists(inCurrentFolder)) {
    chosen = inCurrentFolder;
  } else if (!inputs.ownModuleFolder.empty() && WriteIniProbe(inOwnFolderAnsi) && PathExists(inOwnFolderAnsi)) {
    chosen = inOwnFolderAnsi;
  } else {
    const std::wstring drive = inputs.findWritableDrive ? inputs.findWritableDrive() : std::wstring();
    chosen = FormatString("%s/main.ini", WideToAnsiString(drive).c_str());
  }
  std::printf("%s\n", chosen.c_str());
  std::fflush(stdout);
  return chosen;
}

std::wstring FindWritableIniFolder(const DriveProbeInputs& inputs) {
  for (const std::wstring& root : inputs.driveRoots) {
    const std::wstring name = WithoutTrailingSeparator(root);
    std::wstring probeFile = name + L"/test.ini";
    // A test.ini that is already there is someone else's: probe beside it under a
    // name of our own instead of writing into it or deleting it.
    std::random_device random;
    for (int attempt = 0; PathExists(probeFile) && attempt < 100; ++attempt)
      probeFile = name + FormatWString(L"/test-%08x.ini", static_cast<unsigned>(random()));
    if (PathExists(probeFile)) continue;
    const bool written = WriteIniProbe(WideToAnsiString(probeFile));
    if (PathExists(probeFile)) DeleteFileW(probeFile.c_str());
    if (written && inputs.isFixed && inputs.isFixed(root)) return name;
  }
  return DriveOfPath(inputs.appData);
}

DriveProbeInputs MachineDriveProbeInputs() {
  // There are no drive letters here: the file system has one root, which stands for
  // the one fixed drive.
  DriveProbeInputs inputs;
  inputs.driveRoots = {L"/"};
  inputs.isFixed = [](const std::wstring&) { return true; };
  wchar_t appData[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  if (length > 0 && length < MAX_PATH) inputs.appData = appData;
  return inputs;
}

}  // namespace Talk2Svr
