/*
 * Writes and removes the registry entries that tie the menu handler to this library. The handler
 * keys for files and folders hold the class id, the class key of that id leads to the library's
 * path, and its settings subkey holds what the menu item starts and shows. RegisterShellExtension
 * clears the old keys, then writes RegistrationTable entry by entry through WriteEntry.
 */
#include "Registration.h"

#include "ShellExtModule.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace {

constexpr const wchar_t* kFileHandlerKey = L"*\\shellex\\ContextMenuHandlers\\zrocrmenu64";
constexpr const wchar_t* kFolderHandlerKey = L"Directory\\shellex\\ContextMenuHandlers\\zrocrmenu64";
constexpr const wchar_t* kClassKey = L"CLSID\\%s";
constexpr const wchar_t* kServerKey = L"CLSID\\%s\\InprocServer32";

// The program the menu item starts lies beside this library.
constexpr const wchar_t* kProgramName = L"ZROCR";

LSTATUS WriteEntry(const RegistrationEntry& entry) {
  HKEY key = nullptr;
  // Opens the key when it already exists, so several entries can put their values under one key.
  LSTATUS status = RegCreateKeyExW(entry.root, FormatClassKey(entry.keyNameFormat).c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  if (entry.type == REG_DWORD) {
    status = RegSetValueExW(key, entry.valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.number),
                            sizeof(DWORD));
  } else {
    // The size is in bytes, two per character with the terminator counted: Apartment has nine
    // characters and gives 20.
    status = RegSetValueExW(key, entry.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.text.c_str()),
                            static_cast<DWORD>((entry.text.size() + 1) * 2));
  }
  RegCloseKey(key);
  return status;
}

}  // namespace

std::vector<RegistrationEntry> RegistrationTable(const std::wstring& modulePath) {
  // The path is fixed at registration, so moving the folder calls for registering again.
  const std::wstring programPath = PathJoin(PathFolder(modulePath), kProgramName);
  const std::wstring classId = ShellExtClassIdText();
  return {
      {HKEY_CLASSES_ROOT, kClassKey, nullptr, REG_SZ, L"zrocrmenu64", 0},
      {HKEY_CLASSES_ROOT, kServerKey, nullptr, REG_SZ, modulePath, 0},
      {HKEY_CLASSES_ROOT, kServerKey, L"ThreadingModel", REG_SZ, L"Apartment", 0},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"Title", REG_SZ, L"启动VelmoraOCR文字识别", 0},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"Path", REG_SZ, programPath, 0},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"Custom", REG_SZ, L"", 0},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"ShowIcon", REG_DWORD, L"", 1},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"Dynamic", REG_DWORD, L"", 1},
      {HKEY_CLASSES_ROOT, kSettingsKeyFormat, L"Maxtext", REG_DWORD, L"", 25},
      {HKEY_CLASSES_ROOT, kFileHandlerKey, nullptr, REG_SZ, classId, 0},
      {HKEY_CLASSES_ROOT, kFolderHandlerKey, nullptr, REG_SZ, classId, 0},
  };
}

HRESULT RegisterShellExtension() {
  std::wstring modulePath = GetModulePath(ShellExtModuleHandle());
  // Checked before anything is deleted, so an unknown library path leaves an existing registration
  // in place.
  if (modulePath.empty()) return E_FAIL;
  // Settings go with the old keys, so registering again brings back the table's values.
  UnregisterShellExtension();
  // A value that cannot be written fails registration as a key does: a half
  // registration reported as success would leave a menu item that cannot start.
  for (const RegistrationEntry& entry : RegistrationTable(modulePath))
    if (WriteEntry(entry) != ERROR_SUCCESS) return E_FAIL;
  return S_OK;
}

// A key added to RegistrationTable needs its format here too, or it outlives unregistration. The
// results of the deletes are ignored.
HRESULT UnregisterShellExtension() {
  // Subkeys before their parents: a key with subkeys cannot be deleted.
  for (const wchar_t* format : {kFileHandlerKey, kFolderHandlerKey, kServerKey, kSettingsKeyFormat, kClassKey})
    RegDeleteKeyW(HKEY_CLASSES_ROOT, FormatClassKey(format).c_str());
  return S_OK;
}
