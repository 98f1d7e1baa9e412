/*
 * Loads the skin zip from the program's own resources into DuiLib; any failing step gives false.
 */
#include "SkinArchive.h"

#include "DuiLib/PaintManager.h"
#include "DuiLib/SkinFailure.h"
#include "platform/win32.h"

bool UseZrocrSkinArchive() {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC skin = FindResourceW(program, MAKEINTRESOURCEW(110), L"RES");
  if (!skin) return false;
  const DWORD size = SizeofResource(program, skin);
  const void* bytes = LockResource(LoadResource(program, skin));
  // The layout is tried last, since it is read from the zip just set.
  return bytes && size > 0 && DuiLib::CPaintManagerUI::SetResourceZip(bytes, size) &&
         DuiLib::SkinLayoutReadable(L"zrocr.xml");
}
