// Processes: starting programs, waiting for them, their exit codes, ending them,
// and listing the running ones. A program is always started from an argument
// vector, never through a shell: CreateProcess splits its command line with the
// Windows quoting rules, and StartProcess takes the vector itself. Tests install a
// recorder that sees every start (and may keep it from running).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/handle.h"

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF
#define CREATE_NO_WINDOW 0x08000000
#define CREATE_NEW_CONSOLE 0x00000010
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020
#define STARTF_USESHOWWINDOW 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002

struct STARTUPINFOW {
  DWORD cb = sizeof(STARTUPINFOW);
  LPWSTR lpReserved = nullptr;
  LPWSTR lpDesktop = nullptr;
  LPWSTR lpTitle = nullptr;
  DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0, dwXCountChars = 0, dwYCountChars = 0, dwFillAttribute = 0;
  DWORD dwFlags = 0;
  WORD wShowWindow = 0;
  WORD cbReserved2 = 0;
  LPBYTE lpReserved2 = nullptr;
  HANDLE hStdInput = nullptr, hStdOutput = nullptr, hStdError = nullptr;
};
using STARTUPINFOA = STARTUPINFOW;  // the text fields are unused here
using LPSTARTUPINFOW = STARTUPINFOW*;
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;
  HANDLE hThread = nullptr;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct PROCESSENTRY32W {
  DWORD dwSize = sizeof(PROCESSENTRY32W);
  DWORD cntUsage = 0;
  DWORD th32ProcessID = 0;
  ULONG_PTR th32DefaultHeapID = 0;
  DWORD th32ModuleID = 0;
  DWORD cntThreads = 0;
  DWORD th32ParentProcessID = 0;
  LONG pcPriClassBase = 0;
  DWORD dwFlags = 0;
  WCHAR szExeFile[MAX_PATH] = {};
};
struct PROCESSENTRY32 : PROCESSENTRY32W {};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// hThread of the result is null: threads of another process have no handles here.
// The standard handles and the environment are inherited; the other start-up
// fields are accepted and unused.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Ends the process at once (SIGKILL); its exit code reads as the code given.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
DWORD GetProcessId(HANDLE process);
DWORD GetCurrentProcessId();
// A pseudo handle for the calling process; TerminateProcess on it ends this process.
HANDLE GetCurrentProcess();
[[noreturn]] void ExitProcess(UINT exitCode);

// Lists the running processes; szExeFile is the executable's file name.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

#define CreateProcess CreateProcessW
#define Process32First Process32FirstW
#define Process32Next Process32NextW

// ---- Our own interface ----

struct ProcessStartRequest {
  ProcessStartRequest(std::wstring program = {}, std::vector<std::wstring> arguments = {},
                      std::wstring workingFolder = {})
      : program(std::move(program)), arguments(std::move(arguments)), workingFolder(std::move(workingFolder)) {}

  // A path with a folder, or a bare name looked for in the program folder and
  // then along PATH.
  std::wstring program;
  // The arguments after the program name, each passed as it stands.
  std::vector<std::wstring> arguments;
  // "" keeps the caller's working folder.
  std::wstring workingFolder;
};

// Starts the program and returns a waitable process handle (null on failure, with
// ERROR_FILE_NOT_FOUND when the program cannot be found or run).
HANDLE StartProcess(const ProcessStartRequest& request, DWORD* processId = nullptr);
// Runs the program to its end and gives its exit code; false if it could not start.
bool RunProcess(const ProcessStartRequest& request, DWORD* exitCode);
// Process ids of the running processes whose executable has that file name
// (compared without regard to case, as on Windows).
std::vector<DWORD> FindProcessesByExecutableName(const std::wstring& executableName);
// Splits a command line with the Windows rules (quotes group, backslashes escape
// quotes only), the inverse of QuoteCommandLine.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// Splits arguments alone, with no program name in front (ShellExecute's parameters).
std::vector<std::wstring> SplitArguments(std::wstring_view arguments);
// Joins arguments into a command line that SplitCommandLine gives back unchanged.
std::wstring QuoteCommandLine(const std::vector<std::wstring>& arguments);

// Test seam: sees every start before it happens. Returning true takes the start
// over: nothing runs, and the handle given back reads as a process that ended with
// exit code 0. An empty function removes the recorder.
using ProcessStartRecorder = std::function<bool(const ProcessStartRequest&)>;
void SetProcessStartRecorderForTesting(ProcessStartRecorder recorder);
