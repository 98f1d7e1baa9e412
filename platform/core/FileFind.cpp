/*
 * Lists the entries of a folder that match a wildcard, for both the find-handle calls and
 * CFileFind. Search does the whole job at once: it reads the folder, sorts the names, matches them
 * and fills in a WIN32_FIND_DATAW for each. The callers then step through that stored list, so
 * later changes to the folder don't show in it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "KernelObject.h"
#include "PathText.h"
#include "platform/cfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"

using namespace platform;

namespace {

wchar_t Fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Matches without recursion by remembering the last star and the place in the name where its match
// ends. On a mismatch the star takes one more character and matching resumes behind it. For
// "a.b.c" and "*.c", the first dot matches but "b" isn't "c", so the star grows until it covers
// "a.b" and the rest fits.
bool Match(std::wstring_view name, std::wstring_view pattern) {
  size_t n = 0, p = 0, starPattern = std::wstring_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::wstring_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up, so only trailing stars may remain in the pattern.
  return p == pattern.size();
}

void ToFileTime(const timespec& time, FILETIME& fileTime) {
  // FILETIME counts steps of 100 ns from 1601 and timespec counts from 1970; the constant is the
  // gap. One second and 500 ns add 10000005 steps to it.
  long long steps = static_cast<long long>(time.tv_sec) * 10000000LL + time.tv_nsec / 100 + 116444736000000000LL;
  fileTime.dwLowDateTime = static_cast<DWORD>(steps);
  fileTime.dwHighDateTime = static_cast<DWORD>(steps >> 32);
}

bool Describe(const std::string& path, const std::wstring& name, WIN32_FIND_DATAW& data) {
  struct stat info {};
  // stat follows symbolic links, so a link is described by its target, and a link whose target is
  // gone fails here and drops out of the results.
  if (stat(path.c_str(), &info) != 0) return false;
  data = WIN32_FIND_DATAW{};
  data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Looks at the owner's write bit alone, not at whether this process may write.
  if (!(info.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  // A leading dot marks an entry hidden, as with ".git", but not "." or "..".
  if (name.size() > 1 && name[0] == L'.' && name != L"..") data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  ULONGLONG size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  ToFileTime(info.st_mtim, data.ftLastWriteTime);
  ToFileTime(info.st_atim, data.ftLastAccessTime);
  ToFileTime(info.st_ctim, data.ftCreationTime);
  CopyTruncated<wchar_t>(name, data.cFileName, MAX_PATH);
  return true;
}

// Every entry of the pattern's folder that matches its last component.
std::vector<WIN32_FIND_DATAW> Search(std::wstring_view pattern, std::wstring* folderOut) {
  std::wstring folder = PathFolder(pattern);
  std::wstring wildcard = PathFileName(pattern);
  if (wildcard == L"*.*") wildcard = L"*";  // Windows: every name, with or without a dot
  if (folderOut) *folderOut = folder;
  std::vector<WIN32_FIND_DATAW> found;
  std::string nativeFolder = folder.empty() ? "." : NativePath(folder);
  // directory_iterator leaves these two out, so they are added by hand. They stay in front because
  // the sort below starts at the third name.
  std::vector<std::wstring> names = {L".", L".."};
  std::error_code error;
  // With the error_code forms a failure ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(nativeFolder, error), end; !error && it != end; it.increment(error))
    names.push_back(Utf8ToWide(it->path().filename().string()));
  std::sort(names.begin() + 2, names.end());
  // A folder that can't be opened yields nothing, not even the dot names. If reading fails later,
  // the names already read are kept.
  if (error && names.size() == 2) return found;
  for (const auto& name : names) {
    if (!Match(name, wildcard)) continue;
    WIN32_FIND_DATAW data;
    // An entry deleted since the listing fails in Describe and is skipped.
    if (Describe(nativeFolder + "/" + WideToUtf8(name), name, data)) found.push_back(data);
  }
  return found;
}

class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAW> found;
  size_t next = 0;
};

}  // namespace

bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern) { return Match(name, pattern); }

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto object = std::make_shared<FindObject>();
  object->found = Search(pattern, nullptr);
  if (object->found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = object->found[object->next++];
  // The first entry has been handed out already, so FindNextFileW carries on from the second.
  return OpenHandle(object);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto object = LookUpHandleAs<FindObject>(find);
  if (!object || !data) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->next >= object->found.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = object->found[object->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) { return CloseHandle(find); }

// ---- CFileFind ----

BOOL CFileFind::FindFile(LPCWSTR pattern, DWORD) {
  Close();
  // A null or empty pattern lists everything in the current folder.
  found_ = Search(pattern && *pattern ? pattern : L"*.*", &folder_);
  if (found_.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return !found_.empty();
}

// Moves to the next entry and returns whether another follows it. With three entries the calls
// return TRUE, TRUE, FALSE, and the third is still valid, so a loop must use the entry before it
// tests the result. FindFile leaves the position before the first entry, so one call is needed
// before the getters have data.
BOOL CFileFind::FindNextFile() {
  if (index_ + 1 >= static_cast<int>(found_.size())) return FALSE;
  ++index_;
  return index_ + 1 < static_cast<int>(found_.size());
}

void CFileFind::Close() {
  found_.clear();
  folder_.clear();
  index_ = -1;
}

// Null before the first FindNextFile and after Close. The pointer goes stale when Close or
// FindFile empties found_.
const WIN32_FIND_DATAW* CFileFind::Current() const {
  return index_ >= 0 && index_ < static_cast<int>(found_.size()) ? &found_[index_] : nullptr;
}

CString CFileFind::GetFileName() const { return Current() ? CString(Current()->cFileName) : CString(); }
CString CFileFind::GetFilePath() const {
  return Current() ? CString(PathJoin(folder_.empty() ? L"." : folder_, Current()->cFileName)) : CString();
}
CString CFileFind::GetFileTitle() const { return Current() ? CString(PathStem(Current()->cFileName)) : CString(); }
CString CFileFind::GetRoot() const { return CString(ToNativeSeparators(folder_)); }
ULONGLONG CFileFind::GetLength() const {
  // The cast must come before the shift, as a DWORD has only 32 bits. High 1 and low 5 give
  // 4294967301.
  return Current() ? (static_cast<ULONGLONG>(Current()->nFileSizeHigh) << 32 | Current()->nFileSizeLow) : 0;
}
BOOL CFileFind::IsDirectory() const { return Current() && (Current()->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }
BOOL CFileFind::IsDots() const {
  // IsDirectory is false without a current entry, which keeps the Current() calls behind it from
  // being null. Code that descends into folders must skip these entries or it would loop.
  return IsDirectory() && (std::wstring_view(Current()->cFileName) == L"." || std::wstring_view(Current()->cFileName) == L"..");
}
BOOL CFileFind::IsHidden() const { return Current() && (Current()->dwFileAttributes & FILE_ATTRIBUTE_HIDDEN); }
BOOL CFileFind::IsReadOnly() const { return Current() && (Current()->dwFileAttributes & FILE_ATTRIBUTE_READONLY); }
