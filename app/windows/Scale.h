// The "copied to the clipboard" toast: a rounded label, created hidden with the
// result window as its parent and shown by the main window for a moment.
#pragma once

#include "ZrocrWindow.h"

class CScale : public CZrocrWindow {
 public:
  const wchar_t* GetWindowClassName() const override { return L"Scale"; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"Scale.xml"; }
};
