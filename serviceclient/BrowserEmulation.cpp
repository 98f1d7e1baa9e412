/*
 * Registers the host program in the current user's browser-emulation settings with a value derived
 * from the installed engine's version. SetBrowserEmulation reads the version, finds the
 * executable's name and writes the value under that name; an unreadable version still leads to a
 * write, of 0.
 */
#include "BrowserEmulation.h"

#include <string>
#include <vector>

#include "RegistryKey.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

constexpr wchar_t kEmulationKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// The browser engine's file carries its version; where there is no such engine,
// the version cannot be read and counts as 0.
WORD InstalledEngineMajorVersion() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(L"mshtml.dll", &handle);
  if (size == 0) return 0;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(L"mshtml.dll", handle, size, data.data())) return 0;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<LPVOID*>(&info), &length) || info == nullptr) return 0;
  // The high word of dwFileVersionMS is the major version: 0x000B0000 gives 11.
  return HIWORD(info->dwFileVersionMS);
}

std::wstring HostExecutableName() {
  wchar_t path[MAX_PATH + 1] = {};
  // A null module means the process's executable, even when this code runs inside a DLL.
  if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return {};
  const std::wstring full(path);
  const size_t separator = full.find_last_of(L"/\\");
  return separator == std::wstring::npos ? full : full.substr(separator + 1);
}

}  // namespace

DWORD BrowserEmulationValue(WORD majorVersion) {
  return majorVersion >= 8 && majorVersion <= 11 ? majorVersion * 1000u : 0u;
}

void SetBrowserEmulation() {
  const DWORD value = BrowserEmulationValue(InstalledEngineMajorVersion());
  const std::wstring executable = HostExecutableName();
  if (executable.empty()) return;
  CRegistryKey key;
  // Open does not create the key, so failure here ends the work with nothing written.
  if (!key.Open(HKEY_CURRENT_USER, kEmulationKey, KEY_WRITE)) return;
  key.WriteDword(executable, value);
  key.Close();
}

}  // namespace Talk2Svr
