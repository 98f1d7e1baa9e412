// The gallery skin archive and the custom control its layout names.
#pragma once

#include <vector>

#include "DuiLib/UIlib.h"

namespace gallery {

// The archive's bytes, read from the build folder.
const std::vector<unsigned char>& ArchiveBytes();
// Hands the archive to the toolkit from memory.
void UseGalleryArchive();

// A square of one colour: the custom control the builder callback makes for "Swatch".
class CSwatchUI : public DuiLib::CControlUI {
 public:
  const wchar_t* GetClass() const override { return L"SwatchUI"; }
  void* GetInterface(const wchar_t* name) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintBkColor(HDC hDC) override;
  DWORD color = 0;
};

class SwatchCallback : public DuiLib::IDialogBuilderCallback {
 public:
  DuiLib::CControlUI* CreateControl(const wchar_t* className) override;
};

}  // namespace gallery
