// Self-registration: the registry entries that make the file manager load the
// extension for files and folders, and that hold its settings.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

struct RegistrationEntry {
  HKEY root = nullptr;
  const wchar_t* keyNameFormat = nullptr;  // "%s" stands for the class id text
  const wchar_t* valueName = nullptr;      // null: the key's default value
  DWORD type = REG_SZ;                     // REG_SZ or REG_DWORD
  std::wstring text;                       // data of a REG_SZ value
  DWORD number = 0;                        // data of a REG_DWORD value
};

// The entries, in the order they are written, for the library at modulePath.
std::vector<RegistrationEntry> RegistrationTable(const std::wstring& modulePath);
// S_OK, or E_FAIL at the first key that cannot be created or value that cannot be
// written (the entries before it stay).
HRESULT RegisterShellExtension();
// Removes every key of the table; keys that do not exist are no failure.
HRESULT UnregisterShellExtension();
