/*
 * Finds the program, config, desktop and temp folders, takes paths apart and joins them as text,
 * and provides the Windows file and folder calls on top of POSIX ones. The W and A forms of the
 * file calls convert their paths to UTF-8 with forward slashes and pass them to one shared helper,
 * which makes the system call and reports failure through the thread's last error. The private
 * temp folder is kept in a static behind a mutex and supplies the place for unique files and
 * folders when the caller names none.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"

using namespace platform;

namespace {

// An unset variable and one set to an empty string both give an empty result, so callers need a
// single test for their fallback.
std::wstring Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? Utf8ToWide(value) : std::wstring();
}

// Never empty: without HOME the root stands in, and the config folder becomes "/.config".
std::wstring HomeFolder() {
  std::wstring home = Environment("HOME");
  return home.empty() ? L"/" : home;
}

// Stops at one character, so "/tmp//" becomes "/tmp" but "/" stays "/".
std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

// A forms convert their result to ANSI and keep the buffer convention of the W form.
DWORD CopyAnsiOrSize(const std::wstring& wide, LPSTR buffer, DWORD bufferLength) {
  // Converted before measuring, so the length returned counts ANSI bytes and not wide characters.
  std::string ansi = WideToAnsi(wide);
  return CopyToBufferOrSize<char>(ansi, buffer, bufferLength);
}

// A generator per thread needs no lock. Each digit takes the low four bits of a fresh draw.
// Randomness just makes a clash unlikely; callers that open with O_EXCL notice one and draw again.
std::string RandomHex(size_t digits) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < digits; ++i) text.push_back(kDigits[generator() & 15]);
  return text;
}

// Our own folder is trusted only if it is a real folder, ours, and closed to others.
bool IsPrivateFolder(const std::string& path) {
  // lstat, not stat: a symbolic link at this path is refused even if it leads to a folder of ours.
  // On the mode, 0700 & 077 is 0 and passes, while 0750 & 077 leaves 050 and fails.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// For user id 1000 the usual name is "/tmp/zrocr-1000" when TMPDIR is not set. Empty when neither
// that folder nor a fresh one can be had.
std::wstring MakePrivateTempFolder() {
  std::string base = WideToUtf8(GetTempFolder());
  std::string usual = base + "/zrocr-" + std::to_string(geteuid());
  // A folder that exists already is as good as a new one once it passes the check, so later runs
  // of the same user share it. Other mkdir errors go straight to the fallback.
  if (mkdir(usual.c_str(), 0700) == 0 || errno == EEXIST) {
    if (IsPrivateFolder(usual)) return Utf8ToWide(usual);
  }
  // Someone else holds the usual name: take a fresh folder for this process.
  std::string pattern = usual + "-XXXXXX";
  // mkdtemp writes the name it chose over the six X's, so pattern holds the real path afterwards,
  // and it makes the folder with mode 0700.
  if (mkdtemp(pattern.data())) return Utf8ToWide(pattern);
  return std::wstring();
}

}  // namespace

// ---- Folders ----

std::wstring GetProgramPath() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::wstring() : Utf8ToWide(executable.string());
}

// Empty when the program's path could not be read, since PathFolder finds no separator in an empty
// text.
std::wstring GetProgramFolder() { return PathFolder(GetProgramPath()); }

// Ends without a separator unless it is the root; GetTempPathW and GetTempPathA add the one their
// callers expect.
std::wstring GetTempFolder() {
  std::wstring folder = WithoutTrailingSeparators(Environment("TMPDIR"));
  return folder.empty() ? L"/tmp" : folder;
}

std::wstring GetConfigFolder() {
  std::wstring folder = WithoutTrailingSeparators(Environment("XDG_CONFIG_HOME"));
  return folder.empty() ? PathJoin(HomeFolder(), L".config") : folder;
}

namespace {

// The value of a user-dirs.dirs line as the shell that sources the file reads it:
// quotes removed, backslash escapes taken, $HOME or ${HOME} at its start expanded.
// Empty when the value is not an absolute path (the file allows nothing else).
std::wstring UserDirValue(std::string_view text) {
  // From "$HOME/My Desk" in quotes followed by " # note" the loop keeps $HOME/My Desk: the blank
  // inside the quotes stays, and the blank after the closing quote ends the value.
  std::string value;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char character = text[i];
    if (character == '"') {
      quoted = !quoted;
    } else if (character == '\\' && i + 1 < text.size()) {
      // The next character is taken as it is, so an escaped quote does not toggle quoted. A
      // backslash at the very end has nothing to escape and is kept as a plain character.
      value.push_back(text[++i]);
    } else if (!quoted && (character == ' ' || character == '\t' || character == '#')) {
      break;
    } else {
      value.push_back(character);
    }
  }
  std::wstring folder = Utf8ToWide(value);
  for (const wchar_t* home : {L"${HOME}", L"$HOME"}) {
    const std::wstring_view name(home);
    // The name must be the whole text or be followed by a slash, or "$HOMEWORK/x" would be
    // expanded too. The slash stays in the remainder: with a home of "/home/u", "$HOME/Desk"
    // becomes "/home/u/Desk".
    if (folder.compare(0, name.size(), name) == 0 && (folder.size() == name.size() || folder[name.size()] == L'/')) {
      folder = HomeFolder() + folder.substr(name.size());
      break;
    }
  }
  return !folder.empty() && folder.front() == L'/' ? WithoutTrailingSeparators(folder) : std::wstring();
}

}  // namespace

std::wstring GetDesktopFolder() {
  // As `xdg-user-dir DESKTOP` finds it: the file's last XDG_DESKTOP_DIR line (the file
  // is sourced by a shell), else the variable in the environment, else $HOME/Desktop.
  std::ifstream dirs(WideToUtf8(PathJoin(GetConfigFolder(), L"user-dirs.dirs")));
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  std::wstring found;
  while (std::getline(dirs, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // The key is compared at the first character that is not blank, so indented lines count and
    // lines commented out with "#" do not. A file that cannot be opened gives no lines and leaves
    // found empty.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    // A later line replaces an earlier one only if its value is usable; a relative path does not
    // wipe out a good one.
    if (std::wstring folder = UserDirValue(std::string_view(line).substr(start + key.size())); !folder.empty())
      found = folder;
  }
  if (found.empty()) found = UserDirValue(WideToUtf8(Environment("XDG_DESKTOP_DIR")));
  return found.empty() ? PathJoin(HomeFolder(), L"Desktop") : found;
}

std::wstring GetPrivateTempFolder() {
  static std::mutex lock;
  static std::wstring folder;
  // Held over both the check and the creation, so threads calling at once get the same folder
  // instead of making a fallback each.
  std::lock_guard guard(lock);
  // Checked again on each call: the folder may have been cleaned away meanwhile.
  if (folder.empty() || !IsPrivateFolder(WideToUtf8(folder))) folder = MakePrivateTempFolder();
  return folder;
}

// Reserves the name by creating the file, then closes it: the caller gets the path of an empty
// file with mode 0600, and removing it is the caller's task. The extension must bring its own dot.
std::wstring CreateUniqueTempFile(std::wstring_view prefix, std::wstring_view extension, std::wstring_view inFolder) {
  std::wstring folder = inFolder.empty() ? GetPrivateTempFolder() : std::wstring(inFolder);
  if (folder.empty()) return std::wstring();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring path = PathJoin(folder, std::wstring(prefix) + L"-" + Utf8ToWide(RandomHex(16)) + std::wstring(extension));
    int descriptor = open(WideToUtf8(path).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      close(descriptor);
      return path;
    }
    // Only a name clash is worth another try with new digits; other errors, such as a missing
    // folder, would come back each time.
    if (errno != EEXIST) break;
  }
  // After 100 clashes this reports ERROR_ALREADY_EXISTS, from the EEXIST of the last open.
  SetLastErrorFromErrno();
  return std::wstring();
}

std::wstring CreateUniqueTempFolder(std::wstring_view prefix) {
  std::wstring folder = GetPrivateTempFolder();
  if (folder.empty()) return std::wstring();
  // mkdtemp needs the six X's at the very end. RemoveOrphanedTempFolders relies on the prefix and
  // dash standing at the start of the name.
  std::string pattern = WideToUtf8(PathJoin(folder, std::wstring(prefix) + L"-XXXXXX"));
  if (!mkdtemp(pattern.data())) {
    SetLastErrorFromErrno();
    return std::wstring();
  }
  return Utf8ToWide(pattern);
}

// ---- Path text ----

bool IsPathSeparator(wchar_t character) { return character == L'/' || character == L'\\'; }

// Swaps characters one for one, so the length stays the same; doubled slashes, "." and ".." are
// left in place.
std::wstring ToNativeSeparators(std::wstring_view path) {
  std::wstring result(path);
  for (wchar_t& character : result)
    if (character == L'\\') character = L'/';
  return result;
}

// The name goes under the folder even if it starts with a separator: "/tmp/" and "\a" give
// "/tmp/a". It does not replace the folder as an absolute path would in std::filesystem.
std::wstring PathJoin(std::wstring_view folder, std::wstring_view name) {
  std::wstring left = ToNativeSeparators(folder);
  std::wstring right = ToNativeSeparators(name);
  if (left.empty()) return right;
  // Returned before trailing slashes are cut, so joining "a/" with an empty name gives "a/".
  if (right.empty()) return left;
  while (left.size() > 1 && left.back() == L'/') left.pop_back();
  size_t start = right.find_first_not_of(L'/');
  if (start == std::wstring::npos) return left;
  // The root already ends in a slash; adding another would give "//name".
  return left == L"/" ? left + right.substr(start) : left + L"/" + right.substr(start);
}

namespace {
size_t LastSeparator(std::wstring_view path) { return path.find_last_of(L"/\\"); }
}  // namespace

// "a\b\c" gives "a/b", "/a" gives "/", and a bare "name" gives an empty result, which callers can
// tell from the root.
std::wstring PathFolder(std::wstring_view path) {
  size_t separator = LastSeparator(path);
  if (separator == std::wstring_view::npos) return std::wstring();
  if (separator == 0) return L"/";
  return ToNativeSeparators(path.substr(0, separator));
}

// A path that ends in a separator has an empty file name.
std::wstring PathFileName(std::wstring_view path) {
  size_t separator = LastSeparator(path);
  return std::wstring(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

// Searches the file name alone, so a dot in a folder such as "/x.d/file" does not count. The dot
// is part of the result: "a.tar.gz" gives ".gz".
std::wstring PathExtension(std::wstring_view path) {
  std::wstring name = PathFileName(path);
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return std::wstring();  // ".bashrc" has no extension
  return name.substr(dot);
}

std::wstring PathStem(std::wstring_view path) {
  std::wstring name = PathFileName(path);
  return name.substr(0, name.size() - PathExtension(name).size());
}

// The extension is the tail of the path, so cutting its length leaves folder and stem untouched.
// "a/b.txt" with ".png" gives "a/b.png"; an empty extension just removes the old one.
std::wstring PathReplaceExtension(std::wstring_view path, std::wstring_view extension) {
  std::wstring result(path);
  result.resize(result.size() - PathExtension(path).size());
  return result + std::wstring(extension);
}

bool CreateFolderTree(std::wstring_view path) {
  std::error_code error;
  std::filesystem::path native(NativePath(path));
  std::filesystem::create_directories(native, error);
  // Judged by the outcome, because create_directories returns false for a folder that was there
  // already.
  return std::filesystem::is_directory(native, error);
}

bool DeleteFolderTree(std::wstring_view path) {
  std::error_code error;
  std::filesystem::path native(NativePath(path));
  std::filesystem::remove_all(native, error);
  // Success means that nothing is left, so a path that did not exist counts as deleted.
  // symlink_status looks at a link itself, so a leftover dangling link is still seen.
  return !std::filesystem::exists(std::filesystem::symlink_status(native, error));
}

// Splits "a/b.txt" into an empty drive, "a/", "b" and ".txt"; the folder keeps its last separator
// and the extension its dot, so the parts joined give the path again. Unlike PathExtension,
// ".bashrc" is here an empty name with the extension ".bashrc". A null path gives empty parts.
template <typename Char>
static void SplitPath(const Char* path, Char* drive, Char* dir, Char* fileName, Char* extension) {
  std::basic_string_view<Char> text = path ? path : std::basic_string_view<Char>();
  size_t nameStart = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == Char('/') || text[i] == Char('\\')) nameStart = i + 1;
  std::basic_string_view<Char> name = text.substr(nameStart);
  size_t dot = name.rfind(Char('.'));
  if (dot == std::basic_string_view<Char>::npos) dot = name.size();
  // A null output skips that part. The sizes are the fixed _MAX_ constants, so a buffer passed in
  // must be at least that large; longer parts are cut.
  auto put = [](std::basic_string_view<Char> part, Char* out, size_t size) {
    if (out) CopyTruncated(part, out, static_cast<DWORD>(size));
  };
  put({}, drive, _MAX_DRIVE);
  put(text.substr(0, nameStart), dir, _MAX_DIR);
  put(name.substr(0, dot), fileName, _MAX_FNAME);
  put(name.substr(dot), extension, _MAX_EXT);
}

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fileName, wchar_t* extension) {
  SplitPath(path, drive, dir, fileName, extension);
}

void _splitpath(const char* path, char* drive, char* dir, char* fileName, char* extension) {
  SplitPath(path, drive, dir, fileName, extension);
}

// ---- Windows folder functions ----

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  // The separator belongs to the result and its length: for "/tmp/" the call returns 5, or 6 when
  // the buffer is too small.
  return CopyToBufferOrSize<wchar_t>(GetTempFolder() + L"/", buffer, bufferLength);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) { return CopyAnsiOrSize(GetTempFolder() + L"/", buffer, bufferLength); }

// With a nonzero unique the name is merely composed and no file is made; with zero, numbers are
// drawn until a file can be created. Prefix "abcd" and unique 0x1F give "abc1F.tmp". The output
// buffer must hold MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring prefixText(ViewOrEmpty(prefix).substr(0, 3));
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    UINT number = unique ? unique : static_cast<UINT>(std::stoul(RandomHex(4), nullptr, 16));
    // Zero is the failure result, so it cannot serve as a number.
    if (number == 0) continue;
    wchar_t hex[8];
    swprintf(hex, 8, L"%X", number & 0xFFFF);
    std::wstring path = PathJoin(pathName, prefixText + hex + L".tmp");
    // A path of MAX_PATH characters would leave no room for the terminator.
    if (path.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    if (unique) {
      CopyTruncated<wchar_t>(path, tempFileName, MAX_PATH);
      return unique;
    }
    int descriptor = open(WideToUtf8(path).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      close(descriptor);
      CopyTruncated<wchar_t>(path, tempFileName, MAX_PATH);
      return number & 0xFFFF;
    }
    if (errno != EEXIST) {
      SetLastErrorFromErrno();
      return 0;
    }
  }
  // The numbers are random draws and not a walk through the range, so this means that none was
  // found free in 65536 tries.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  wchar_t wide[MAX_PATH];
  UINT result = GetTempFileNameW(AnsiToWide(pathName).c_str(), AnsiToWide(ViewOrEmpty(prefix)).c_str(), unique, wide);
  // On failure wide has not been filled, so it is converted only for a nonzero result.
  if (result) CopyTruncated<char>(WideToAnsi(wide), tempFileName, MAX_PATH);
  return result;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  if (error) {
    // The filesystem call delivers its error in the error_code, so that value is mapped and not
    // errno.
    SetLastErrorFromErrno(error.value());
    return 0;
  }
  return CopyToBufferOrSize<wchar_t>(Utf8ToWide(current.string()), buffer, bufferLength);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  if (error) {
    SetLastErrorFromErrno(error.value());
    return 0;
  }
  return CopyAnsiOrSize(Utf8ToWide(current.string()), buffer, bufferLength);
}

namespace {

// Turns the 0 or -1 of a POSIX call into a BOOL. It must follow the call directly, because it
// reads errno.
BOOL Check(int result) {
  if (result == 0) return TRUE;
  SetLastErrorFromErrno();
  return FALSE;
}

BOOL ChangeDirectory(const std::string& path) { return Check(chdir(path.c_str())); }

BOOL MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return TRUE;
  // ENOENT from mkdir means that a parent folder is missing, which the common table would report
  // as a missing file.
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}

BOOL DeleteDirectory(const std::string& path) { return Check(rmdir(path.c_str())); }

BOOL DeleteOneFile(const std::string& path) {
  struct stat info {};
  // lstat lets a link to a folder through, so the link itself is removed. If lstat fails, unlink
  // below fails as well and supplies the error.
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return Check(unlink(path.c_str()));
}

// Copies through a temp file beside the target and renames it into place, so that
// the target is never seen half-written.
BOOL CopyOneFile(const std::string& from, const std::string& to, bool failIfExists) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(from, error)) {
    SetLastError(std::filesystem::exists(from, error) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Spares a copy that is bound to fail. symlink_status makes a dangling link at the target count
  // as existing.
  if (failIfExists && std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  std::string temporary = to + ".copy-" + RandomHex(8);
  std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    SetLastErrorFromErrno(error.value() ? error.value() : EIO);
    return FALSE;
  }
  // link fails with EEXIST if the target has appeared during the copy, so the promise not to
  // overwrite is kept here and not by the earlier check. rename replaces the target in one step.
  int result = failIfExists ? link(temporary.c_str(), to.c_str()) : rename(temporary.c_str(), to.c_str());
  // Saved because unlink may change errno.
  int renameError = errno;
  // After link the temporary is a second name of the new file and has to go; after a successful
  // rename it no longer exists.
  if (failIfExists || result != 0) unlink(temporary.c_str());
  if (result != 0) {
    SetLastError(renameError == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(renameError));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveOneFile(const std::string& from, const std::string& to, DWORD flags) {
  struct stat info {};
  // lstat, so a link is moved as a link and may be dangling.
  if (lstat(from.c_str(), &info) != 0) return Check(-1);
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    // renameat2(RENAME_NOREPLACE) is not in every libc we build on; link+unlink
    // gives the same no-replace guarantee for files.
    if (!S_ISDIR(info.st_mode)) {
      if (link(from.c_str(), to.c_str()) == 0) return Check(unlink(from.c_str()));
      if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      // These three say that a hard link cannot be made here: another file system, no support or
      // permission, or too many links. The move then goes on with the check and rename below;
      // other errors end it.
      if (errno != EXDEV && errno != EPERM && errno != EMLINK) return Check(-1);
    }
    struct stat existing {};
    if (lstat(to.c_str(), &existing) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  // rename cannot cross file systems. Files are then copied if the caller allows it, folders are
  // not.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(info.st_mode)) {
    // The replace flag is passed on inverted, so a move that must not overwrite stays so as a
    // copy. The source is deleted after the copy is in place.
    if (!CopyOneFile(from, to, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    return Check(unlink(from.c_str()));
  }
  return Check(-1);
}

DWORD Attributes(const std::string& path) {
  struct stat info {};
  // Follows links: a link has the attributes of its target, and a dangling one is reported as not
  // found.
  if (stat(path.c_str(), &info) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  // The length test leaves out ".", and ".." is excluded by name; other names with a leading dot
  // count as hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

BOOL ChangeAttributes(const std::string& path, DWORD attributes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Check(-1);
  mode_t mode = info.st_mode & 07777;
  // Read-only takes the write bit from everyone, but clearing it gives it back to the owner alone:
  // 0666 becomes 0444 and then 0644. The other attribute bits are ignored.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  return Check(chmod(path.c_str(), mode));
}

// The create flag is masked off to find the folder; SHGetSpecialFolderPathW acts on it. An id
// without a case gives an empty result, which becomes ERROR_INVALID_PARAMETER there.
std::wstring SpecialFolder(int folder) {
  switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return GetDesktopFolder();
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA: return GetConfigFolder();
    case CSIDL_PERSONAL: return HomeFolder();
    default: return std::wstring();
  }
}

}  // namespace

BOOL SetCurrentDirectoryW(LPCWSTR path) { return ChangeDirectory(NativePath(ViewOrEmpty(path))); }
BOOL SetCurrentDirectoryA(LPCSTR path) { return ChangeDirectory(NativePathFromAnsi(ViewOrEmpty(path))); }
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) { return MakeDirectory(NativePath(ViewOrEmpty(path))); }
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) { return MakeDirectory(NativePathFromAnsi(ViewOrEmpty(path))); }
BOOL RemoveDirectoryW(LPCWSTR path) { return DeleteDirectory(NativePath(ViewOrEmpty(path))); }
BOOL RemoveDirectoryA(LPCSTR path) { return DeleteDirectory(NativePathFromAnsi(ViewOrEmpty(path))); }
BOOL DeleteFileW(LPCWSTR path) { return DeleteOneFile(NativePath(ViewOrEmpty(path))); }
BOOL DeleteFileA(LPCSTR path) { return DeleteOneFile(NativePathFromAnsi(ViewOrEmpty(path))); }

BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists) {
  return CopyOneFile(NativePath(ViewOrEmpty(existingPath)), NativePath(ViewOrEmpty(newPath)), failIfExists);
}
BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists) {
  return CopyOneFile(NativePathFromAnsi(ViewOrEmpty(existingPath)), NativePathFromAnsi(ViewOrEmpty(newPath)), failIfExists);
}
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) {
  return MoveOneFile(NativePath(ViewOrEmpty(existingPath)), NativePath(ViewOrEmpty(newPath)), flags);
}
BOOL MoveFileExA(LPCSTR existingPath, LPCSTR newPath, DWORD flags) {
  return MoveOneFile(NativePathFromAnsi(ViewOrEmpty(existingPath)), NativePathFromAnsi(ViewOrEmpty(newPath)), flags);
}
// May cross file systems but does not overwrite, as MOVEFILE_REPLACE_EXISTING is not passed.
BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath) { return MoveFileExW(existingPath, newPath, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileA(LPCSTR existingPath, LPCSTR newPath) { return MoveFileExA(existingPath, newPath, MOVEFILE_COPY_ALLOWED); }

DWORD GetFileAttributesW(LPCWSTR path) { return Attributes(NativePath(ViewOrEmpty(path))); }
DWORD GetFileAttributesA(LPCSTR path) { return Attributes(NativePathFromAnsi(ViewOrEmpty(path))); }
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) { return ChangeAttributes(NativePath(ViewOrEmpty(path)), attributes); }
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  return ChangeAttributes(NativePathFromAnsi(ViewOrEmpty(path)), attributes);
}
BOOL PathFileExistsW(LPCWSTR path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
BOOL PathFileExistsA(LPCSTR path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
BOOL PathIsDirectoryW(LPCWSTR path) {
  DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  // INVALID_FILE_ATTRIBUTES has all bits set, so the directory test alone would take a missing
  // path for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
BOOL PathIsDirectoryA(LPCSTR path) {
  DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int folder, BOOL create) {
  std::wstring found = SpecialFolder(folder);
  if (!path || found.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Creation can be asked for by the argument or by the flag in the folder id. Without either, the
  // path is returned whether or not the folder exists.
  if ((create || (folder & CSIDL_FLAG_CREATE)) && !CreateFolderTree(found)) return FALSE;
  CopyTruncated<wchar_t>(found, path, MAX_PATH);
  return TRUE;
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create) {
  wchar_t wide[MAX_PATH];
  if (!path || !SHGetSpecialFolderPathW(owner, wide, folder, create)) return FALSE;
  CopyTruncated<char>(WideToAnsi(wide), path, MAX_PATH);
  return TRUE;
}
