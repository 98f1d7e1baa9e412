#include "SelPage.h"

#include "platform/win32.h"

CSelPage::CSelPage(int row, HWND owner) : m_row(row), m_owner(owner) {}

std::optional<std::wstring> CSelPage::PageRangeText(const std::wstring& start, const std::wstring& end) {
  // The edits take digits only, so nothing beyond emptiness is checked here.
  if (start.empty() || end.empty()) return std::nullopt;
  return start + L"-" + end;
}

void CSelPage::InitWindow() {
  // Starts at the display's scale like every other window: at 100% on a 150% desktop
  // its edits and text would be two thirds the size of its owner's.
  CZrocrWindow::InitWindow();
  m_start = m_pm.FindControl(L"edt_start");
  m_end = m_pm.FindControl(L"edt_end");
  DuiLib::CControlUI* option = m_pm.FindControl(L"opt_allfileisit");
  m_allFiles = option ? static_cast<DuiLib::COptionUI*>(option->GetInterface(L"Option")) : nullptr;
  if (!m_start || !m_end || !m_allFiles) ::PostQuitMessage(0);
}

void CSelPage::SendPageRange(const std::wstring& range) {
  LPARAM allFiles = m_allFiles && m_allFiles->IsSelected() ? 1 : 0;
  ::SendMessageW(m_owner, WM_PDF_PAGERANGE, reinterpret_cast<WPARAM>(range.c_str()), allFiles);
}

void CSelPage::OnOk(DuiLib::TNotifyUI&) {
  if (m_start && m_end) {
    if (auto range = PageRangeText(m_start->GetText().str(), m_end->GetText().str())) SendPageRange(*range);
  }
  Close(IDCANCEL);
}

void CSelPage::OnAllPages(DuiLib::TNotifyUI&) {
  SendPageRange(L"全部");
  Close(IDCANCEL);
}

void CSelPage::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<CSelPage> kClicks = {
      {L"closebtn", &CSelPage::OnCloseButton},
      {L"btn_ok", &CSelPage::OnOk},
      {L"btn_allpages", &CSelPage::OnAllPages},
  };
  DispatchClick(kClicks, *this, msg);
  CZrocrWindow::OnClick(msg);
}
