// The tip shown when the user asks for something while a conversion runs. It has
// no handling of its own: "closebtn" and Esc close it.
#pragma once

#include "ZrocrWindow.h"

class CMainAboutPic : public CZrocrWindow {
 public:
  const wchar_t* GetWindowClassName() const override { return L"About"; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"tips.xml"; }
};
