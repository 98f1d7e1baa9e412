// ShellExecute: every "open", "runas" and file-manager request. Nothing passes
// through a shell: programs get an argument vector, everything else goes to
// xdg-open as one argument.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/lasterror.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace {

std::mutex launcherMutex;
// Empty means that programs are really started, through StartLaunch. Guarded by launcherMutex.
ShellLauncher launcher;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The size test comes first because the subtraction would wrap round for a text shorter than the
// ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Windows callers write "\" in paths; here the file system uses "/".
std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string Unquoted(std::string text) {
  // Removes one pair of quotes. The length test keeps a lone quote from counting as both the
  // opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// A file is a program when it is executable and starts like one (ELF or "#!"), so
// that documents on file systems that mark everything executable still open.
bool IsProgram(const std::string& path) {
  struct stat info;
  // Folders usually carry the execute bit too, hence the test for a regular file.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    return false;
  // Zero-filled, so a file shorter than four bytes is compared against zeros and not against
  // leftover memory.
  char head[4] = {};
  std::ifstream(path, std::ios::binary).read(head, 4);
  // The literal is split because the E would otherwise be read as another digit of the hex escape.
  return std::memcmp(head, "\x7f" "ELF", 4) == 0 || (head[0] == '#' && head[1] == '!');
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives the current folder.
std::string ParentFolder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// xdg-open reads options from arguments that start with "-".
std::string SafeTarget(const std::string& target) { return target.rfind('-', 0) == 0 ? "./" + target : target; }

// "scheme:..." with a scheme of two or more characters (one letter is a drive).
bool HasUrlScheme(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  // Everything before the colon must be a legal scheme character, so "mailto:x" passes while
  // "dir/a:b" fails at the slash.
  for (size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

enum class Resolved { Ok, NotFound, NoAssociation };

// Decides in a fixed order: file manager, web address, other scheme, program, document. The scheme
// tests come before the file tests so that an address is not looked up as a path. The verb is
// recorded but does not affect the choice. Unless the result is Ok, launch may be only partly
// filled and must not be started.
Resolved Resolve(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                 const std::wstring& directory, ShellLaunch* launch) {
  launch->verb = verb.empty() ? "open" : Lower(WideToUtf8(verb));
  launch->directory = NativePath(WideToUtf8(directory));
  std::string target = NativePath(Unquoted(WideToUtf8(file)));
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole target is the name.
  std::string name = Lower(target.substr(target.find_last_of('/') + 1));
  std::string params = WideToUtf8(parameters);

  if (name == "explorer.exe" || name == "explorer") {
    // "/select,PATH" shows the folder that holds PATH; otherwise the argument opens.
    std::string what = params;
    bool select = Lower(what).rfind("/select,", 0) == 0;
    // 8 is the length of "/select,". The prefix is matched in lower case, but the path is cut from
    // the original text because file names here are case-sensitive.
    if (select) what = what.substr(8);
    what = NativePath(Unquoted(what));
    if (what.empty()) return Resolved::NotFound;
    launch->kind = select ? ShellLaunch::Kind::RevealInFolder : ShellLaunch::Kind::Document;
    launch->argv = {"xdg-open", SafeTarget(select ? ParentFolder(what) : what)};
    // For a selection the item itself must exist, not just the folder that will be opened.
    if (!Exists(select ? what : launch->argv[1])) return Resolved::NotFound;
    return Resolved::Ok;
  }
  std::string lower = Lower(target);
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) {
    launch->kind = ShellLaunch::Kind::Document;
    // Needs no "./" in front: it starts with "http", so it cannot be taken for an option.
    launch->argv = {"xdg-open", target};
    return Resolved::Ok;
  }
  // "mailto:x" ends here, while "c:/x" has a one-letter prefix and goes on to the file tests.
  if (HasUrlScheme(lower)) return Resolved::NoAssociation;
  // "X.exe" names the program X here.
  if (EndsWith(lower, ".exe") && !Exists(target) && IsProgram(target.substr(0, target.size() - 4)))
    target = target.substr(0, target.size() - 4);
  // By now "tool.exe" has become "tool" if only the latter exists and is a program.
  if (IsProgram(target)) {
    launch->kind = ShellLaunch::Kind::Program;
    launch->argv = {target};
    for (auto& argument : SplitArguments(parameters)) launch->argv.push_back(WideToUtf8(argument));
    return Resolved::Ok;
  }
  // A document or folder is opened without the parameters; only programs receive them.
  if (!Exists(target)) return Resolved::NotFound;
  launch->kind = ShellLaunch::Kind::Document;
  launch->argv = {"xdg-open", SafeTarget(target)};
  return Resolved::Ok;
}

// argv must not be empty: its first element is the program, the rest its arguments. The caller
// owns the returned handle.
HANDLE StartLaunch(const ShellLaunch& launch) {
  std::vector<std::wstring> arguments;
  for (size_t i = 1; i < launch.argv.size(); ++i) arguments.push_back(Utf8ToWide(launch.argv[i]));
  ProcessStartRequest request(Utf8ToWide(launch.argv[0]), arguments, Utf8ToWide(launch.directory));
  return StartProcess(request);
}

}  // namespace

// An empty replacement brings back the real process start.
void SetShellLauncher(ShellLauncher replacement) {
  std::lock_guard<std::mutex> lock(launcherMutex);
  launcher = std::move(replacement);
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
  if (!info || !info->lpFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ShellLaunch launch;
  Resolved resolved = Resolve(info->lpVerb ? info->lpVerb : L"", info->lpFile,
                              info->lpParameters ? info->lpParameters : L"",
                              info->lpDirectory ? info->lpDirectory : L"", &launch);
  // Cleared first, so that it stays null on failure and when a launcher handles the request.
  info->hProcess = nullptr;
  if (resolved != Resolved::Ok) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(
        resolved == Resolved::NotFound ? SE_ERR_FNF : SE_ERR_NOASSOC));
    SetLastError(resolved == Resolved::NotFound ? ERROR_FILE_NOT_FOUND : ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  ShellLauncher current;
  {
    std::lock_guard<std::mutex> lock(launcherMutex);
    // Copied under the lock and called outside it, so a launcher may take its time or call
    // SetShellLauncher without a deadlock.
    current = launcher;
  }
  bool started;
  if (current) {
    started = current(launch);
  } else {
    HANDLE process = StartLaunch(launch);
    started = process != nullptr;
    // With SEE_MASK_NOCLOSEPROCESS the handle passes to the caller, who must close it. Otherwise
    // it is closed here, which does not end the process.
    if (process && (info->fMask & SEE_MASK_NOCLOSEPROCESS))
      info->hProcess = process;
    else if (process)
      CloseHandle(process);
  }
  // Callers of ShellExecute take a value above 32 as success, and the SE_ERR codes lie below that.
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(started ? 42 : SE_ERR_FNF));
  if (!started) SetLastError(ERROR_FILE_NOT_FOUND);
  return started ? TRUE : FALSE;
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int show) {
  SHELLEXECUTEINFOW info;
  info.hwnd = owner;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = show;
  // The return value can be dropped because the outcome is also left in hInstApp, which is what
  // this function reports.
  ShellExecuteExW(&info);
  return info.hInstApp;
}
