/*
 * Derives folders from module paths and wraps a few shell and window calls, reporting failure as
 * an empty string or false.
 */
#include "ModuleFolders.h"

#include "platform/com.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

}  // namespace

std::wstring FolderKeepingSeparator(const std::wstring& path) {
  const size_t separator = LastSeparator(path);
  if (separator == std::wstring::npos || separator == 0) return {};
  return path.substr(0, separator + 1);
}

// Unlike FolderKeepingSeparator, a path without a separator comes back whole, and "/app" gives an
// empty string.
std::wstring FolderWithoutSeparator(const std::wstring& path) {
  const size_t separator = LastSeparator(path);
  if (separator == std::wstring::npos) return path;
  return path.substr(0, separator);
}

std::wstring GetOwnModuleFolder() {
  HMODULE self = nullptr;
  // The address of a function in this library identifies its module whatever the file is called.
  // The reference count stays unchanged, so there is no handle to free.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&GetOwnModuleFolder), &self))
    return {};
  wchar_t path[MAX_PATH + 1] = {};
  if (GetModuleFileNameW(self, path, MAX_PATH) == 0) return {};
  return FolderKeepingSeparator(path);
}

std::wstring GetHostProgramFolder() {
  // The buffer has one zeroed element more than the length passed, so the path stays terminated.
  wchar_t path[MAX_PATH + 1] = {};
  if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return {};
  return FolderWithoutSeparator(path);
}

bool FileExists(const wchar_t* path) {
  return path != nullptr && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsWindowsXP() { return false; }

bool RunProgramElevated(const wchar_t* file, const wchar_t* parameters) {
  if (file == nullptr || !FileExists(file)) return false;
  const HRESULT initialised = CoInitialize(nullptr);
  const HINSTANCE started =
      ShellExecuteW(nullptr, IsWindowsXP() ? L"open" : L"runas", file, parameters, nullptr, SW_SHOWNORMAL);
  // Only a successful CoInitialize, S_FALSE included, is balanced. It fails when the thread
  // already uses another COM mode, and uninitialising then would undo someone else's
  // initialisation.
  if (SUCCEEDED(initialised)) CoUninitialize();
  // ShellExecuteW reports success as a value above 32; lower values are error codes.
  return reinterpret_cast<INT_PTR>(started) > 32;
}

bool IsWindowOpen(const std::wstring& className, const std::wstring& windowName) {
  const HWND window = FindWindowW(className.c_str(), windowName.c_str());
  if (window == nullptr) return false;
  ShowWindow(window, SW_RESTORE);
  return true;
}

}  // namespace Talk2Svr
