// One open registry key. The owner closes it: the destructor leaves it open, so a
// copy of the wrapper never closes a key that another copy still uses.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace Talk2Svr {

class CRegistryKey {
 public:
  bool Open(HKEY root, const std::wstring& subKey, DWORD access);
  bool WriteDword(const std::wstring& valueName, DWORD value);
  void Close();

 private:
  HKEY key_ = nullptr;
};

}  // namespace Talk2Svr
