/*
 * Wraps opening, writing and closing a single registry key.
 */
#include "RegistryKey.h"

#include "platform/win32.h"

namespace Talk2Svr {

// Closes the previous key first, so reopening doesn't leak it. After a failure key_ stays null,
// and WriteDword then returns false.
bool CRegistryKey::Open(HKEY root, const std::wstring& subKey, DWORD access) {
  Close();
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, access, &opened) != ERROR_SUCCESS) return false;
  key_ = opened;
  return true;
}

bool CRegistryKey::WriteDword(const std::wstring& valueName, DWORD value) {
  if (key_ == nullptr) return false;
  return RegSetValueExW(key_, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value)) == ERROR_SUCCESS;
}

void CRegistryKey::Close() {
  if (key_ == nullptr) return;
  RegCloseKey(key_);
  key_ = nullptr;
}

}  // namespace Talk2Svr
