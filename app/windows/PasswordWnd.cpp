#include "PasswordWnd.h"

#include <utility>

#include "platform/win32.h"

CPasswordWnd::CPasswordWnd(std::wstring fileName, std::wstring fullPath, HWND owner)
    : m_fileName(std::move(fileName)), m_fullPath(std::move(fullPath)), m_owner(owner) {}

void CPasswordWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  m_fileNameLabel = m_pm.FindControl(L"filename");
  m_passwordEdit = m_pm.FindControl(L"edt_password");
  m_okButton = m_pm.FindControl(L"btn_ok");
  if (m_passwordEdit) m_passwordEdit->SetFocus();
  if (m_fileNameLabel) {
    size_t dot = m_fileName.rfind(L'.');
    std::wstring name = m_fileName.substr(0, dot);
    std::wstring extension = dot == std::wstring::npos ? L"" : m_fileName.substr(dot);
    std::wstring shown = L"文件：" + name + extension;
    m_fileNameLabel->SetText(shown.c_str());
  }
}

void CPasswordWnd::Submit() {
  m_password = m_passwordEdit ? m_passwordEdit->GetText().str() : std::wstring();
  if (m_password.empty()) {
    if (m_passwordEdit) m_passwordEdit->SetFocus();
    return;
  }
  ::SendMessageW(m_owner, WM_PDF_PASSWORD, reinterpret_cast<WPARAM>(m_fullPath.c_str()),
                 reinterpret_cast<LPARAM>(m_password.c_str()));
  Close(IDCANCEL);
}

void CPasswordWnd::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<CPasswordWnd> kClicks = {
      {L"btn_ok", &CPasswordWnd::OnOk},
      {L"closebtn", &CPasswordWnd::OnCloseButton},
  };
  DispatchClick(kClicks, *this, msg);
  // The first close decides the result; the base's second one finds the window going.
  CZrocrWindow::OnClick(msg);
}

LRESULT CPasswordWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Esc is swallowed: only the close button gives up on the file's password, so a
  // stray key press does not skip a protected file.
  if (wParam == VK_RETURN) Submit();
  return wParam == VK_RETURN || wParam == VK_ESCAPE;
}
