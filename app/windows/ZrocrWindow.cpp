#include "ZrocrWindow.h"

#include "platform/win32.h"

LRESULT CZrocrWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The change continues to the default handling whether it was applied or not.
  if (uMsg == WM_DPICHANGED) FollowDpiChange(m_pm, m_hWnd, wParam, lParam, m_dpiChange);
  bHandled = FALSE;
  return 0;
}

void CZrocrWindow::OnClick(DuiLib::TNotifyUI& msg) {
  if (msg.pSender && msg.pSender->GetName() == L"closebtn") Close();
}
