/*
 * Opens the settings key, which the caller closes, and reads typed values from it; a missing value
 * or one of the wrong type comes back as nothing, which leaves the default to the caller.
 */
#include "SettingsValues.h"

#include <vector>

#include "ShellExtModule.h"

HKEY OpenSettingsKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, FormatClassKey(kSettingsKeyFormat).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

std::optional<std::wstring> ReadTextSetting(HKEY key, const wchar_t* name, size_t maxCharacters) {
  // The extra zero is kept out of the size passed below, so text stored without a terminator still
  // ends inside the buffer.
  std::vector<wchar_t> buffer(maxCharacters + 1, 0);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(maxCharacters * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::wstring(buffer.data());
}

std::optional<std::wstring> ReadWholeTextSetting(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  // Asks for the size alone: a value of 10 bytes then gets room for 10 / 2 + 1 = 6 characters.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  // The size is counted in UTF-16 units; a wide character here holds at least one.
  return ReadTextSetting(key, name, size / 2 + 1);
}

std::optional<DWORD> ReadNumberSetting(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}
