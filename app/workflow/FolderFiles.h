// The files of one folder, subfolders not entered, and the standard
// library's form of a path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Full paths of the files (not folders) directly in the folder, in the order
// the file system gives them; none when the folder cannot be read.
std::vector<std::wstring> FilesInFolder(const std::wstring& folder);

// The path as the standard library opens it: UTF-8, "/" separators.
std::filesystem::path FileSystemPath(const std::wstring& path);
