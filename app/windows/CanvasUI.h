// The capture window's drawing surface inside the selection frame: it shows
// nothing of its own and lets every mouse event fall through to the window.
#pragma once

#include "DuiLib/UIlib.h"

class CCanvasUI : public DuiLib::CControlUI {
 public:
  const wchar_t* GetClass() const override { return L"Canvas"; }
  void* GetInterface(const wchar_t* name) override;
  void DoEvent(DuiLib::TEventUI&) override {}
};
