// Folders, files, programs and windows as the service client sees them: the folder
// of this library and of the host program, the existence test, the elevated start of
// an installer and the test whether a window is already open.
#pragma once

#include <string>

namespace Talk2Svr {

// The folder part of a module path with its separator kept ("/opt/x/lib.so" gives
// "/opt/x/"). Either separator counts. A path whose only separator is its first
// character, or that has none, gives an empty string.
std::wstring FolderKeepingSeparator(const std::wstring& path);

// The folder part of a path without the separator ("/opt/x/app" gives "/opt/x").
std::wstring FolderWithoutSeparator(const std::wstring& path);

// The folder of this library, with its trailing separator.
std::wstring GetOwnModuleFolder();

// The folder of the host executable, without a trailing separator.
std::wstring GetHostProgramFolder();

// True for a file or a folder.
bool FileExists(const wchar_t* path);

// There is no Windows XP here, and no system version to read: always false.
bool IsWindowsXP();

// Starts the program through the shell ("runas", or "open" on Windows XP) without
// waiting for it; false for a missing file or a start that failed.
bool RunProgramElevated(const wchar_t* file, const wchar_t* parameters);

// Shows a top-level window of that class and name restored, if one is open.
bool IsWindowOpen(const std::wstring& className, const std::wstring& windowName);

}  // namespace Talk2Svr
