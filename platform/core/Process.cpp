/*
 * Starts, watches, ends and lists processes behind Windows-style handles, and splits and quotes
 * command lines by the Windows rules. A start request goes first to the recorder, if one is set,
 * and otherwise to posix_spawn; either way the caller gets a handle to a ProcessObject. For a
 * spawned child a detached thread waits for the exit status and passes it to the object, which
 * wakes the waiters. Processes opened by id have no such thread and are polled instead. Process
 * lists are read from /proc into a snapshot that callers step through.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <mutex>
#include <thread>

#include "KernelObject.h"
#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

extern char** environ;

using namespace platform;

namespace {

// No object stands behind this value, so GetExitCodeProcess, TerminateProcess and GetProcessId
// test for it before they look a handle up.
#define ZROCR_CURRENT_PROCESS_PSEUDO_HANDLE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// A process we know by id. Children we started are reaped by a thread of their
// own, which records the exit code; other processes are polled for existence.
class ProcessObject : public KernelObject {
 public:
  ProcessObject(pid_t pid, bool child) : pid_(pid), child_(child) {}
  bool IsWaitable() const override { return true; }
  bool NeedsPolling() const override { return !child_; }
  // Signal 0 sends nothing and just tests for existence. EPERM means that the process lives but
  // belongs to someone else, so ESRCH alone counts as ended. Takes no lock itself, as ExitCode
  // calls it with WaitLock held.
  bool IsSignaled() const override {
    if (child_ || finished_) return finished_;
    return kill(pid_, 0) != 0 && errno == ESRCH;
  }
  // Takes the status from waitpid. A code given to Terminate wins over the signal that carried it
  // out: a child ended with code 5 reports 5 and not 128 + 9 = 137.
  void Finish(int status) {
    {
      std::lock_guard guard(WaitLock());
      if (terminatedWith_)
        exitCode_ = *terminatedWith_;
      else if (WIFEXITED(status))
        exitCode_ = WEXITSTATUS(status);
      else
        exitCode_ = 128 + WTERMSIG(status);  // the shell's convention for a signal
      // Set together with the exit code under the lock and before the notification, so a woken
      // waiter finds both.
      finished_ = true;
    }
    NotifyWaiters();
  }
  // For an object that is born finished. It wakes nobody, so it must be called before a handle is
  // given out.
  void MarkFinished(DWORD exitCode) {
    std::lock_guard guard(WaitLock());
    exitCode_ = exitCode;
    finished_ = true;
  }
  bool Terminate(UINT exitCode) {
    // A handle to this very process: it ends with the code asked for, as on Windows,
    // not by a signal that would show as 128 + 9.
    if (pid_ == getpid()) _exit(static_cast<int>(exitCode));
    std::lock_guard guard(WaitLock());
    if (finished_) return true;
    // A process that is already gone counts as terminated; other errors, such as a lack of
    // permission, are a failure.
    if (kill(pid_, SIGKILL) != 0) return errno == ESRCH;
    terminatedWith_ = exitCode;
    // A child is finished once its thread has reaped it, and Finish then picks up the stored code.
    // Other processes have no such thread, so the result is recorded at once.
    if (!child_) {
      exitCode_ = exitCode;
      finished_ = true;
    }
    return true;
  }
  DWORD ExitCode() const {
    std::lock_guard guard(WaitLock());
    // Three cases: still running gives STILL_ACTIVE, a recorded end gives its code, and a process
    // opened by id that ended by itself gives 0, because its status cannot be read.
    return IsSignaled() ? (finished_ || child_ ? exitCode_ : 0) : STILL_ACTIVE;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
  bool child_;
  bool finished_ = false;
  DWORD exitCode_ = 0;
  // Written by Terminate and read by Finish; empty while nobody has asked for the end through this
  // object.
  std::optional<UINT> terminatedWith_;
};

struct Recorder {
  std::mutex lock;
  ProcessStartRecorder recorder;
};

Recorder& TheRecorder() {
  // Not freed on purpose of lifetime: it stays usable while other static objects are destroyed at
  // exit.
  static auto* recorder = new Recorder;
  return *recorder;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // The regular-file test is needed because a folder with search permission also passes X_OK.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A name with a slash is used as it is. A bare name is looked for beside our own program first and
// then in PATH, in order. Empty when nothing executable is found.
std::string ResolveProgram(const std::wstring& program) {
  std::string native = NativePath(program);
  if (native.find('/') != std::string::npos) return native;
  std::string beside = WideToUtf8(PathJoin(GetProgramFolder(), program));
  if (IsExecutableFile(beside)) return beside;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The limit includes the end of the text, so an empty last entry is seen too: "/bin:" tries
  // "/bin" and then the current folder, which is what an empty entry means to a shell.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (folder.empty() ? "." : folder) + "/" + native;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

HANDLE Spawn(const ProcessStartRequest& request, DWORD* processId) {
  ProcessStartRecorder recorder;
  {
    std::lock_guard guard(TheRecorder().lock);
    // Copied so that it can be called without the lock; a recorder may then start a process or
    // replace the recorder without a deadlock.
    recorder = TheRecorder().recorder;
  }
  {
    // A recorder that returns true takes the place of the start; false lets the real start go on.
    if (recorder && recorder(request)) {
      auto object = std::make_shared<ProcessObject>(0, true);
      // Besides giving the exit code 0, this keeps Terminate from reaching kill, where process id
      // 0 would mean our whole process group.
      object->MarkFinished(0);
      if (processId) *processId = 0;
      return OpenHandle(object);
    }
  }
  std::string program = ResolveProgram(request.program);
  if (program.empty() || !IsExecutableFile(program)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // argv[0] is the resolved path, not the name as the caller wrote it.
  std::vector<std::string> arguments = {program};
  for (const auto& argument : request.arguments) arguments.push_back(WideToUtf8(argument));
  // The pointers lead into the strings of arguments, which must stay unchanged until posix_spawn
  // has returned.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string folder = NativePath(request.workingFolder);
  // Takes effect in the child alone; our own current folder does not change.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and no blocked signals,
  // whatever this process has set up for itself.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error and does not report it through errno.
  if (error != 0) {
    SetLastError(error == ENOENT || error == ENOEXEC || error == EACCES ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(error));
    return nullptr;
  }
  auto object = std::make_shared<ProcessObject>(pid, true);
  // The thread holds its own reference, so the child is reaped even if the caller closes the
  // handle at once.
  std::thread([object, pid] {
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // With SIGCHLD ignored the system reaps children itself and waitpid cannot
    // wait: watch the process until it is gone (its exit code is then unknown).
    if (result < 0) {
      while (kill(pid, 0) == 0 || errno != ESRCH) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      status = 0;
    }
    object->Finish(status);
  }).detach();
  if (processId) *processId = static_cast<DWORD>(pid);
  return OpenHandle(object);
}

// Sets the last error itself, so callers just return. The shared pointer keeps the object alive if
// the handle is closed meanwhile.
std::shared_ptr<ProcessObject> LookUpProcess(HANDLE process) {
  auto object = LookUpHandleAs<ProcessObject>(process);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// ---- Snapshots ----

class SnapshotObject : public KernelObject {
 public:
  std::vector<PROCESSENTRY32W> entries;
  // The position belongs to the snapshot, so users of the same handle move it for each other.
  size_t next = 0;
};

// Read with plain system calls: a process that ends while its /proc files are read
// makes read() fail with ESRCH, which a stream reports by throwing.
std::string ReadSmallFile(const std::string& path) {
  std::string content;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return content;
  char buffer[4096];
  ssize_t got;
  // An interrupted read is tried again. Another error ends the loop, and what was read until then
  // is returned.
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) content.append(buffer, static_cast<size_t>(got));
  close(descriptor);
  return content;
}

// The executable's file name: from /proc/PID/exe where we may read it, else from
// the first word of the command line, else from the kernel's short name.
std::wstring ExecutableName(const std::string& pidText) {
  std::error_code error;
  std::string base = "/proc/" + pidText;
  auto target = std::filesystem::read_symlink(base + "/exe", error);
  std::string name;
  if (!error) {
    name = target.filename().string();
    // The kernel adds this to the link when the file was removed or replaced while the program
    // ran; without the cut, the name would not match.
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
      name.resize(name.size() - deleted.size());
  } else {
    std::string commandLine = ReadSmallFile(base + "/cmdline");
    // The words of cmdline are separated by zero bytes. The file is empty for kernel threads,
    // which is why comm is read as the last resort.
    std::string first = commandLine.substr(0, commandLine.find('\0'));
    name = first.substr(first.find_last_of('/') == std::string::npos ? 0 : first.find_last_of('/') + 1);
    if (name.empty()) {
      name = ReadSmallFile(base + "/comm");
      while (!name.empty() && name.back() == '\n') name.pop_back();
    }
  }
  return Utf8ToWide(name);
}

bool FillEntry(const std::string& pidText, PROCESSENTRY32W& entry) {
  std::string stat = ReadSmallFile("/proc/" + pidText + "/stat");
  // The name in parentheses may itself contain blanks and ")", so the last one is searched: in "12
  // (a) b) S 1" the fields start at "S". A process that has ended gives an empty text and is left
  // out.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  // After the name: state, parent id, ... ; the 20th field is the thread count.
  std::istringstream fields(stat.substr(close + 2));
  std::string state;
  long parent = 0;
  fields >> state >> parent;
  std::string skipped;
  // State and parent are fields 3 and 4; skipping the 15 fields from 5 to 19 leads to field 20.
  for (int i = 0; i < 15; ++i) fields >> skipped;
  long threads = 0;
  fields >> threads;
  entry.th32ProcessID = static_cast<DWORD>(std::stoul(pidText));
  entry.th32ParentProcessID = static_cast<DWORD>(parent);
  entry.cntThreads = static_cast<DWORD>(threads);
  std::wstring name = ExecutableName(pidText);
  CopyTruncated<wchar_t>(name, entry.szExeFile, MAX_PATH);
  return true;
}

std::vector<PROCESSENTRY32W> ListProcesses() {
  std::vector<PROCESSENTRY32W> entries;
  DIR* proc = opendir("/proc");
  if (!proc) return entries;
  while (dirent* item = readdir(proc)) {
    std::string name = item->d_name;
    // Process folders are those with purely numeric names, which also makes the later std::stoul
    // valid.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    PROCESSENTRY32W entry;
    if (FillEntry(name, entry)) entries.push_back(entry);
  }
  closedir(proc);
  return entries;
}

BOOL NextEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
  auto object = LookUpHandleAs<SnapshotObject>(snapshot);
  if (!object || !entry) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (first) object->next = 0;
  if (object->next >= object->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  // The size field belongs to the caller, so it is saved and put back over the copied entry.
  DWORD size = entry->dwSize;
  *entry = object->entries[object->next++];
  entry->dwSize = size;
  return TRUE;
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

}  // namespace

// ---- Command lines ----

std::vector<std::wstring> SplitArguments(std::wstring_view line) {
  std::vector<std::wstring> arguments;
  size_t i = 0;
  auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  for (;;) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::wstring argument;
    bool quoted = false;
    // A blank ends the argument only outside quotes; an unclosed quote runs to the end of the
    // line.
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      if (line[i] == L'\\') {
        size_t backslashes = 0;
        while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
        if (i < line.size() && line[i] == L'"') {
          // Backslashes are special only before a quote, where each pair gives one. Three and a
          // quote give a backslash and a literal quote. Two and a quote give one backslash, and
          // the quote is left for the next turn, which toggles quoted.
          argument.append(backslashes / 2, L'\\');
          if (backslashes % 2) {
            argument.push_back(L'"');
            ++i;
          }
        } else {
          argument.append(backslashes, L'\\');
        }
      } else if (line[i] == L'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          argument.push_back(L'"');  // "" inside quotes is a literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(line[i++]);
      }
    }
    // Added even when empty, so a pair of quotes on its own passes an empty argument.
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> arguments;
  size_t i = 0;
  auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  // The program name: quotes group, backslashes are plain characters.
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size()) {
    std::wstring program;
    if (line[i] == L'"') {
      // Without a closing quote the rest of the line is the program name. Text directly after the
      // closing quote becomes the next argument.
      size_t close = line.find(L'"', i + 1);
      program = std::wstring(line.substr(i + 1, close == std::wstring_view::npos ? std::wstring_view::npos : close - i - 1));
      i = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
      while (i < line.size() && !isBlank(line[i])) program.push_back(line[i++]);
    }
    arguments.push_back(program);
  }
  for (auto& argument : SplitArguments(line.substr(i))) arguments.push_back(std::move(argument));
  return arguments;
}

// Builds a line that SplitCommandLine takes apart again. The first word follows the simpler rule
// for program names, so its backslashes are not doubled.
std::wstring QuoteCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (size_t n = 0; n < arguments.size(); ++n) {
    const std::wstring& argument = arguments[n];
    if (n > 0) line.push_back(L' ');
    bool needsQuotes = argument.empty() || argument.find_first_of(L" \t\"") != std::wstring::npos;
    if (n == 0) {
      line += needsQuotes ? L"\"" + argument + L"\"" : argument;
      continue;
    }
    if (!needsQuotes) {
      line += argument;
      continue;
    }
    line.push_back(L'"');
    // Backslashes are held back until the next character shows whether they stand before a quote.
    size_t backslashes = 0;
    for (wchar_t character : argument) {
      if (character == L'\\') {
        ++backslashes;
        continue;
      }
      if (character == L'"') {
        // Doubles the run and adds one for the quote itself: one backslash and a quote become
        // three backslashes and a quote.
        line.append(backslashes * 2 + 1, L'\\');
      } else {
        line.append(backslashes, L'\\');
      }
      backslashes = 0;
      line.push_back(character);
    }
    // The closing quote follows, so a trailing run must be doubled or it would escape that quote.
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
  }
  return line;
}

// ---- Starting and controlling processes ----

HANDLE StartProcess(const ProcessStartRequest& request, DWORD* processId) { return Spawn(request, processId); }

// Blocks until the process ends. The result tells whether it could be started; a program that
// fails still gives true, with its own code in *exitCode.
bool RunProcess(const ProcessStartRequest& request, DWORD* exitCode) {
  HANDLE process = StartProcess(request);
  if (!process) return false;
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (exitCode) *exitCode = code;
  return true;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation) {
  std::vector<std::wstring> words = SplitCommandLine(ViewOrEmpty(commandLine));
  ProcessStartRequest request;
  // An application name wins over the first word of the command line, which then serves as neither
  // program nor argument.
  if (applicationName && *applicationName) {
    request.program = applicationName;
  } else if (!words.empty()) {
    request.program = words.front();
  }
  if (request.program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The command line's first word is the program's own name (argv[0]); the rest
  // are its arguments, whichever of the two names the program.
  if (!words.empty()) request.arguments.assign(words.begin() + 1, words.end());
  request.workingFolder = std::wstring(ViewOrEmpty(currentDirectory));
  DWORD processId = 0;
  HANDLE process = StartProcess(request, &processId);
  if (!process) return FALSE;
  // With the structure the caller owns hProcess and must close it. Without it the handle is closed
  // here and the child runs on. There are no thread handles, hence the null and zero.
  if (processInformation) {
    processInformation->hProcess = process;
    processInformation->hThread = nullptr;
    processInformation->dwProcessId = processId;
    processInformation->dwThreadId = 0;
  } else {
    CloseHandle(process);
  }
  return TRUE;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  std::wstring application = AnsiToWide(ViewOrEmpty(applicationName));
  std::wstring line = AnsiToWide(ViewOrEmpty(commandLine));
  std::wstring folder = AnsiToWide(ViewOrEmpty(currentDirectory));
  // A null name or folder stays null and is not turned into an empty text. The converted strings
  // are locals that outlive the call.
  return CreateProcessW(applicationName ? application.c_str() : nullptr, line.data(), processAttributes,
                        threadAttributes, inheritHandles, creationFlags, environment,
                        currentDirectory ? folder.c_str() : nullptr, startupInfo, processInformation);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (process == ZROCR_CURRENT_PROCESS_PSEUDO_HANDLE) {
    if (exitCode) *exitCode = STILL_ACTIVE;
    return exitCode != nullptr;
  }
  auto object = LookUpProcess(process);
  if (!object || !exitCode) return FALSE;
  *exitCode = object->ExitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // _exit skips exit handlers and static destructors, in contrast to ExitProcess, which runs them
  // through std::exit.
  if (process == ZROCR_CURRENT_PROCESS_PSEUDO_HANDLE) _exit(static_cast<int>(exitCode));
  auto object = LookUpProcess(process);
  if (!object) return FALSE;
  if (!object->Terminate(exitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  // Process id 0 is refused first, because kill would take it as our own process group and
  // succeed. A process we may not signal can still be opened, since EPERM proves that it exists.
  if (processId == 0 || (kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenHandle(std::make_shared<ProcessObject>(static_cast<pid_t>(processId), false));
}

DWORD GetProcessId(HANDLE process) {
  if (process == ZROCR_CURRENT_PROCESS_PSEUDO_HANDLE) return GetCurrentProcessId();
  auto object = LookUpProcess(process);
  return object ? static_cast<DWORD>(object->Pid()) : 0;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentProcess() { return ZROCR_CURRENT_PROCESS_PSEUDO_HANDLE; }

void ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Failure is INVALID_HANDLE_VALUE here, not null as with OpenProcess.
    return INVALID_HANDLE_VALUE;
  }
  auto snapshot = std::make_shared<SnapshotObject>();
  // Read once, so processes that start or end later do not change what the handle lists.
  snapshot->entries = ListProcesses();
  return OpenHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return NextEntry(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return NextEntry(snapshot, entry, false); }

std::vector<DWORD> FindProcessesByExecutableName(const std::wstring& executableName) {
  std::vector<DWORD> found;
  for (const auto& entry : ListProcesses())
    if (SameNameIgnoringCase(entry.szExeFile, executableName)) found.push_back(entry.th32ProcessID);
  return found;
}

// Holds for starts made after the call; an empty recorder brings back real starts.
void SetProcessStartRecorderForTesting(ProcessStartRecorder recorder) {
  Recorder& holder = TheRecorder();
  std::lock_guard guard(holder.lock);
  holder.recorder = std::move(recorder);
}
