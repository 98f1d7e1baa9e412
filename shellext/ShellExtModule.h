// Module-wide state of the extension library: its own module handle, the count of
// live COM objects that decides whether the host may unload it, and the class id.
#pragma once

#include <string>

#include "platform/com.h"

#define ZROCR_EXPORT __attribute__((visibility("default")))

// {874BBBEB-EA82-44BA-9F1D-4118E926DEE2}
inline constexpr CLSID CLSID_ShellExtension = {0x874BBBEB, 0xEA82, 0x44BA,
                                               {0x9F, 0x1D, 0x41, 0x18, 0xE9, 0x26, 0xDE, 0xE2}};

// The library's handle, kept when it is loaded.
HMODULE ShellExtModuleHandle();
// Class factories and extension objects count themselves from construction to
// destruction.
void AddLiveObject();
void RemoveLiveObject();
long LiveObjectCount();

// The class id in its registry form, braced with upper-case hex digits.
std::wstring ShellExtClassIdText();
// A registry key name from a format in which "%s" stands for the class id text.
std::wstring FormatClassKey(const wchar_t* keyNameFormat);

// The key that holds the extension's settings, below HKEY_CLASSES_ROOT.
inline constexpr const wchar_t* kSettingsKeyFormat = L"CLSID\\%s\\Settings";
