// The notice shown when the batch list is full (it holds at most 50 files). The
// skin holds its whole text; every button closes it.
#pragma once

#include "ZrocrWindow.h"

class CMwssageWndOver : public CZrocrWindow {
 public:
  const wchar_t* GetWindowClassName() const override { return L"messageover_wnd"; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"messageover.xml"; }
  void OnClick(DuiLib::TNotifyUI& msg) override;

 private:
  void OnCloseButton(DuiLib::TNotifyUI&) { Close(IDCANCEL); }
};
