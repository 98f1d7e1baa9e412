// Where the service client keeps main.ini: the first place that accepts a write,
// among the current folder, this library's folder and a fixed drive. Every path
// is absolute, so later writes do not depend on the current folder staying put.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Talk2Svr {

// Writes "0" under "test" in the section "test" of the file (ANSI path); true when
// the write succeeded.
bool WriteIniProbe(const std::string& iniPath);

struct IniPlacementInputs {
  std::wstring currentFolder;    // absolute
  std::wstring ownModuleFolder;  // with its trailing separator
  std::function<std::wstring()> findWritableDrive;
};

// The ANSI path of main.ini.
std::string ChooseIniPath(const IniPlacementInputs& inputs);

struct DriveProbeInputs {
  std::vector<std::wstring> driveRoots;            // in the machine's order
  std::function<bool(const std::wstring&)> isFixed;  // by root
  std::wstring appData;
};

// The name of a drive (its root without the trailing separator; "" for "/") whose
// root accepts a test.ini write; else the drive of APPDATA. A test.ini that was
// there before is left alone: only the probe's own file is deleted.
std::wstring FindWritableIniFolder(const DriveProbeInputs& inputs);

// The machine's drive roots, fixed-drive test and APPDATA, from the platform.
DriveProbeInputs MachineDriveProbeInputs();

}  // namespace Talk2Svr
