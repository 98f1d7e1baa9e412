/*
 * Fills the skin's controls from strings handed over at construction and turns clicks and keys
 * into a result code. The strings wait as members until InitWindow can look the controls up by
 * name. Buttons and Esc both end in Close, whose code tells OK from cancel.
 */
#include "MessageBoxWnd.h"

#include <utility>

#include "platform/win32.h"

CMessageBoxWnd::CMessageBoxWnd(std::wstring title, std::wstring text, std::wstring editText, std::wstring okCaption,
                               std::wstring cancelCaption)
    : m_title(std::move(title)),
      m_text(std::move(text)),
      m_editText(std::move(editText)),
      m_okCaption(std::move(okCaption)),
      m_cancelCaption(std::move(cancelCaption)) {}

void CMessageBoxWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  // The title stays out of the table below, so an empty one is set but not hidden.
  if (DuiLib::CControlUI* title = m_pm.FindControl(L"title")) title->SetText(m_title.c_str());
  // A control the skin lacks is skipped: its string is not shown.
  const std::pair<const wchar_t*, const std::wstring*> shown[] = {
      {L"msg_text", &m_text}, {L"msg_edit", &m_editText}, {L"btn_ok", &m_okCaption}, {L"btn_cancel", &m_cancelCaption}};
  for (const auto& [name, text] : shown) {
    DuiLib::CControlUI* control = m_pm.FindControl(name);
    if (!control) continue;
    control->SetVisible(!text->empty());
    if (!text->empty()) control->SetText(text->c_str());
  }
}

void CMessageBoxWnd::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<CMessageBoxWnd> kClicks = {
      {L"closebtn", &CMessageBoxWnd::OnCancel},
      {L"btn_ok", &CMessageBoxWnd::OnOk},
      {L"btn_cancel", &CMessageBoxWnd::OnCancel},
  };
  // The base handler is not called, so this table alone decides what a click does.
  DispatchClick(kClicks, *this, msg);
}

LRESULT CMessageBoxWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Return is swallowed so that a key held from the previous window presses nothing.
  if (wParam == VK_RETURN) return TRUE;
  if (wParam == VK_ESCAPE) {
    Close(IDCANCEL);
    return TRUE;
  }
  // Other keys are reported as not handled.
  return FALSE;
}
