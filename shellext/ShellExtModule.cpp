/*
 * Keeps the module handle and the live object count for the whole library and formats its class id
 * into registry key names.
 */
#include "ShellExtModule.h"

#include <atomic>

#include "platform/module.h"

namespace {

HMODULE moduleHandle = nullptr;
std::atomic<long> liveObjects{0};

// Stands in for the process-attach notification of a Windows library.
__attribute__((constructor)) void KeepModuleHandle() {
  moduleHandle = GetModuleOfAddress(reinterpret_cast<const void*>(&KeepModuleHandle));
}

}  // namespace

HMODULE ShellExtModuleHandle() { return moduleHandle; }
void AddLiveObject() { ++liveObjects; }
void RemoveLiveObject() { --liveObjects; }
long LiveObjectCount() { return liveObjects.load(); }

std::wstring ShellExtClassIdText() {
  // Braces, 32 digits, four hyphens and the terminator take 39 characters.
  wchar_t text[40] = {};
  StringFromGUID2(CLSID_ShellExtension, text, 40);
  return text;
}

std::wstring FormatClassKey(const wchar_t* keyNameFormat) {
  std::wstring name = keyNameFormat;
  size_t marker = name.find(L"%s");
  // Only the first marker is replaced; a name without one, such as the file handler's, passes
  // through unchanged.
  if (marker != std::wstring::npos) name.replace(marker, 2, ShellExtClassIdText());
  return name;
}
