// Folders and files as the service client sees them: the folder of this library and
// of the host program, and the existence test.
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

}  // namespace Talk2Svr
