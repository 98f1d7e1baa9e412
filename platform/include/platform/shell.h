// The shell seam: every "open", "runas" and file-manager request of the system goes
// through ShellExecute. Programs start with an argument vector (never through a shell
// command line); documents, folders and http(s) URLs go to xdg-open; Explorer's
// "/select,PATH" shows the file's folder. A launcher installed by tests records the
// requests instead of starting anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFOW {
  DWORD cbSize = sizeof(SHELLEXECUTEINFOW);
  ULONG fMask = 0;
  HWND hwnd = nullptr;
  LPCWSTR lpVerb = nullptr;
  LPCWSTR lpFile = nullptr;
  LPCWSTR lpParameters = nullptr;
  LPCWSTR lpDirectory = nullptr;
  int nShow = 0;
  HINSTANCE hInstApp = nullptr;
  void* lpIDList = nullptr;
  LPCWSTR lpClass = nullptr;
  HKEY hkeyClass = nullptr;
  DWORD dwHotKey = 0;
  HANDLE hIcon = nullptr;
  HANDLE hProcess = nullptr;  // with SEE_MASK_NOCLOSEPROCESS: the started program, if any
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Returns a value above 32 on success, an SE_ERR_ code otherwise.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int show);
inline HINSTANCE ShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                              LPCWSTR directory, int show) {
  return ShellExecuteW(owner, verb, file, parameters, directory, show);
}
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int show);
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
inline BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info) { return ShellExecuteExW(info); }

// What a request turned into. For a program, argv[0] is its path; for a document, a
// folder or a URL, argv is {"xdg-open", target}. All text is UTF-8.
struct ShellLaunch {
  enum class Kind { Program, Document, RevealInFolder };
  Kind kind = Kind::Program;
  std::string verb;  // "open" or "runas"
  std::vector<std::string> argv;
  std::string directory;  // working folder, empty for the caller's
};
// Starts (or records) a launch; returns false when it could not be started.
using ShellLauncher = std::function<bool(const ShellLaunch&)>;
// Installs the launcher for every later request; an empty one restores the real one.
// Parameters are split into arguments with SplitCommandLine of "platform/process.h".
void SetShellLauncher(ShellLauncher launcher);
