// Asks for the password of an encrypted PDF file. It runs modally on the PDF
// worker's thread and hands the path and the password to the owner with
// WM_PDF_PASSWORD before it closes; an empty password keeps it open.
#pragma once

#include <string>

#include "PdfDialogMessages.h"
#include "ZrocrWindow.h"

class CPasswordWnd : public CZrocrWindow {
 public:
  CPasswordWnd(std::wstring fileName, std::wstring fullPath, HWND owner);
  const wchar_t* GetWindowClassName() const override { return L"password_wnd"; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"password.xml"; }
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  void Submit();
  void OnOk(DuiLib::TNotifyUI&) { Submit(); }
  void OnCloseButton(DuiLib::TNotifyUI&) { Close(IDCANCEL); }

  std::wstring m_fileName;
  std::wstring m_fullPath;
  std::wstring m_password;
  HWND m_owner = nullptr;
  DuiLib::CControlUI* m_fileNameLabel = nullptr;
  DuiLib::CControlUI* m_passwordEdit = nullptr;
  DuiLib::CControlUI* m_okButton = nullptr;
};
