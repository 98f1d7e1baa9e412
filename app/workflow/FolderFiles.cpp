/*
 * Lists a folder's files through CFileFind and converts path text for std::filesystem.
 */
#include "workflow/FolderFiles.h"

#include "platform/cfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"

std::vector<std::wstring> FilesInFolder(const std::wstring& folder) {
  std::wstring pattern = folder;
  if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L"/";
  pattern += L"*.*";
  std::vector<std::wstring> files;
  CFileFind finder;
  for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
    // FindNextFile comes before the getters, which then describe the file just reached; its result
    // tells whether another follows, so the last file is still handled.
    more = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    files.emplace_back(static_cast<const wchar_t*>(finder.GetFilePath()));
  }
  return files;
}

std::filesystem::path FileSystemPath(const std::wstring& path) {
  return std::filesystem::path(WideToUtf8(ToNativeSeparators(path)));
}
