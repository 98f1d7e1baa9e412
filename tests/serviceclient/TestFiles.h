// Small file helpers of the service client tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A folder no one can write into, whatever the user's rights: its path runs through
// a regular file, made inside the given folder.
inline std::string Unwritable(const std::string& folder) {
  std::ofstream(folder + "/plain-file") << "x";
  return folder + "/plain-file/folder";
}

inline std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
