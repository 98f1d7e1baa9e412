// Reading the extension's settings from its registry key.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"

// Opens HKEY_CLASSES_ROOT\CLSID\{class id}\Settings for reading; null when it cannot.
HKEY OpenSettingsKey();
// A REG_SZ value of at most maxCharacters characters with its terminator (as a
// buffer of that size holds it); nothing when missing, of another type or longer.
std::optional<std::wstring> ReadTextSetting(HKEY key, const wchar_t* name, size_t maxCharacters);
// A REG_SZ value whatever its length.
std::optional<std::wstring> ReadWholeTextSetting(HKEY key, const wchar_t* name);
std::optional<DWORD> ReadNumberSetting(HKEY key, const wchar_t* name);
