/*
 * Deletes, replaces and reads files through std::filesystem, with failures reported as return
 * values, and takes path strings apart. Replacing a file rests on a chain of fallbacks:
 * ReplaceFileWhole calls ForceDeleteFile when the rename is refused, and that ends in
 * DelayDeleteFile. Wide paths pass through NativePath, which makes them UTF-8, before they reach
 * the file system.
 */
#include "FileRoutines.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/codepage.h"
#include "platform/time.h"

namespace fs = std::filesystem;

namespace {

fs::path NativePath(const std::wstring& path) { return fs::path(WideToUtf8(path)); }

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring TickCountHex() {
  wchar_t text[16];
  std::swprintf(text, 16, L"%x", static_cast<unsigned>(GetTickCount()));
  return text;
}

// Each thread has its own generator, so no lock is needed. The 16 hex digits and the terminator
// fit the 24 characters.
std::string UniqueSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace

// Links are followed, so a dangling link counts as missing. With directory false, anything that
// exists will do, a folder included.
bool PathExists(const std::wstring& path, bool directory) {
  std::error_code error;
  fs::file_status status = fs::status(NativePath(path), error);
  if (error || !fs::exists(status)) return false;
  return directory ? fs::is_directory(status) : true;
}

bool ForceDeleteFile(const std::wstring& path, bool force) {
  fs::path native = NativePath(path);
  std::error_code error;
  // Asks about the link itself, so that a dangling link can still be deleted.
  if (!fs::exists(fs::symlink_status(native, error))) return false;
  if (fs::remove(native, error)) return true;
  if (!force) return false;
  fs::permissions(native, fs::perms::owner_write, fs::perm_options::add, error);
  if (fs::remove(native, error)) return true;
  return DelayDeleteFile(path);
}

// A file in use can be unlinked here, so the moved-aside copy is removed at once
// instead of at the next system start; it stays only when even that fails.
bool DelayDeleteFile(const std::wstring& path) {
  std::wstring folder, name;
  if (!SplitPath(path, folder, name)) return false;
  // Staying in the same folder keeps the rename within one file system. "/a/b.exe" at tick count
  // 0x1f becomes "/a/1f_b.exe".
  fs::path aside = NativePath(folder + TickCountHex() + L"_" + name);
  std::error_code error;
  fs::rename(NativePath(path), aside, error);
  if (error) return false;
  // The result is ignored because the original path is free either way.
  fs::remove(aside, error);
  return true;
}

int ReplaceFileWhole(const std::wstring& source, const std::wstring& target, bool* targetStuck) {
  fs::path native = NativePath(target);
  fs::path temporary = native;
  // The random suffix keeps two runs that replace the same target from writing to one temporary
  // file.
  temporary += ".new-" + UniqueSuffix();
  std::error_code error;
  fs::copy_file(NativePath(source), temporary, fs::copy_options::overwrite_existing, error);
  // The new content takes the old file's permissions: an updated program stays executable.
  std::error_code noTarget;
  // Kept apart from error, so a target whose status cannot be had does not count as a failed copy;
  // the new file then keeps the permissions it was copied with.
  fs::perms old = fs::status(native, noTarget).permissions();
  if (!error && !noTarget) fs::permissions(temporary, old, fs::perm_options::replace, error);
  if (!error) {
    fs::rename(temporary, native, error);
    // A target that refuses to be replaced in place is moved aside first.
    if (error && ForceDeleteFile(target, true)) {
      // The old file is out of the way now, and the second rename alone decides the result.
      error.clear();
      fs::rename(temporary, native, error);
    } else if (error && targetStuck) {
      *targetStuck = PathExists(target, false);
    }
  }
  if (!error) return 0;
  std::error_code ignored;
  // Every failure ends here, so no temporary copy is left behind if it can be removed.
  fs::remove(temporary, ignored);
  return error.value();
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  fs::path native = NativePath(AnsiToWide(path));
  std::error_code error;
  std::uintmax_t size = fs::file_size(native, error);
  // Files above 4 GiB are refused before any memory is taken.
  if (error || size > (std::uintmax_t{1} << 32)) return false;
  std::ifstream file(native, std::ios::binary);
  if (!file) return false;
  text.assign(static_cast<std::size_t>(size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives false, though text has already been
  // overwritten. An empty file gives true.
  return static_cast<std::uintmax_t>(file.gcount()) == size;
}

int ReplaceAll(const std::wstring& what, const std::wstring& by, std::wstring& text) {
  // An empty pattern would match at every position and the loop would not end.
  if (what.empty()) return 0;
  int count = 0;
  // The search resumes behind the inserted text, so replacing "a" by "aa" ends. In "aaa",
  // replacing "aa" by "b" gives "ba" and a count of 1.
  for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
    ++count;
  }
  return count;
}

// Folder and name joined give the path again, which DelayDeleteFile builds on. "/a/b.txt" gives
// "/a/" and "b.txt"; "/a/" gives an empty name.
bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  if (path.empty()) return false;
  std::size_t separator = LastSeparator(path);
  folder = separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
  name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  return true;
}

std::wstring GetFileExt(const std::wstring& path) {
  std::size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

std::wstring GetFileNameFromPath(const std::wstring& path) {
  std::size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Unlike SplitPath this drops the separator, and a path without one comes back whole instead of
// empty.
std::wstring GetFolderFromPath(const std::wstring& path) {
  std::size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? path : path.substr(0, separator);
}
