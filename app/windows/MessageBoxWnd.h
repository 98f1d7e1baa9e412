// ZROCR's message box: a title, a message or a read-only edit text, and up to two
// buttons. An empty string hides its control. Shown modally; the result is 1 for
// OK, 2 for cancel, close or Esc.
#pragma once

#include <string>

#include "ZrocrWindow.h"

class CMessageBoxWnd : public CZrocrWindow {
 public:
  CMessageBoxWnd(std::wstring title, std::wstring text, std::wstring editText, std::wstring okCaption,
                 std::wstring cancelCaption);
  const wchar_t* GetWindowClassName() const override { return L"message_wnd"; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"messagebox.xml"; }
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  void OnOk(DuiLib::TNotifyUI&) { Close(IDOK); }
  void OnCancel(DuiLib::TNotifyUI&) { Close(IDCANCEL); }

  std::wstring m_title;
  std::wstring m_text;
  std::wstring m_editText;
  std::wstring m_okCaption;
  std::wstring m_cancelCaption;
};
