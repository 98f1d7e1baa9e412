// Where the service client keeps main.ini: the first place that accepts a write,
// among the current folder, this library's folder and the user's own folders. Every
// path is absolute, so later writes do not depend on the current folder staying put.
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
  std::function<std::wstring()> findWritableFolder;  // "" when no folder takes a write
};

// The ANSI path of main.ini. When no place takes a write, the library's folder is kept
// (its settings are then not saved) and a line says so: nothing is written elsewhere.
std::string ChooseIniPath(const IniPlacementInputs& inputs);

// The folders of the user's own that may hold main.ini when neither the current folder
// nor the library's folder takes it: a folder of ours in the user's configuration folder
// (APPDATA), made when missing, then the user's private temp folder. Never a drive's root,
// which belongs to no one program.
std::vector<std::wstring> UserIniFolders();

// The first of the folders whose test.ini accepts a write; "" when none does. A test.ini
// that was there before is left alone: only the probe's own file is deleted.
std::wstring FindWritableIniFolder(const std::vector<std::wstring>& folders);

}  // namespace Talk2Svr
