// The capture window's top layer over the whole desktop: it paints as a plain
// control, and invalidating it repaints the whole capture window.
#pragma once

#include "DuiLib/UIlib.h"

class CMagnifierUI : public DuiLib::CControlUI {
 public:
  const wchar_t* GetClass() const override { return L"Magnifier"; }
  void* GetInterface(const wchar_t* name) override;
};
