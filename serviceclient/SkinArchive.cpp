/*
 * Looks up the archive in the module that contains this function, not in the host program, and
 * passes it to DuiLib.
 */
#include "SkinArchive.h"

#include "DuiLib/PaintManager.h"
#include "platform/win32.h"

namespace Talk2Svr {

bool UseHelmclientSkinArchive() {
  HMODULE self = nullptr;
  // The function's own address identifies the module; its reference count stays unchanged, so
  // nothing has to be released afterwards.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&UseHelmclientSkinArchive), &self))
    return false;
  HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(108), L"DATA");
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(self, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(self, resource);
  return bytes && size > 0 && DuiLib::CPaintManagerUI::SetResourceZip(bytes, size);
}

}  // namespace Talk2Svr
