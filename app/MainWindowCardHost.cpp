// The card worker's view of the main window: the card list's rows and the
// card result text, always changed on the UI thread.
#include "MainWindowCardHost.h"

#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

CMainWindowCardHost::CMainWindowCardHost(CDiviruWords& window) : window_(window) {}

std::wstring CMainWindowCardHost::GetSave_To_FilePathName(const std::wstring& path, int outputType) {
  // Called without RunOnUiThread because the window's method makes that switch itself where it
  // reads the folder box.
  return window_.GetSave_To_FilePathName(path, outputType);
}

void CMainWindowCardHost::SetShowEditText(const std::wstring&, const std::wstring& text) {
  // The text is stored before the message is sent, since the message carries no text of its own.
  window_.RunOnUiThread([&] { window_.m_cardResultText = text; });
  ::SendMessageW(window_.m_hWnd, WM_SHOW_INVOICE_RESULT, 0, 0);
}

void CMainWindowCardHost::SetRowProgress(int row, int value) {
  window_.RunOnUiThread([&] { window_.ShowRowProgress(window_.m_listInvoice, row, value); });
}

void CMainWindowCardHost::SetRowOutput(int row, const std::wstring& outputPath) {
  window_.RunOnUiThread([&] { window_.SetRowOutputPath(window_.m_listInvoice, row, outputPath); });
}

void CMainWindowCardHost::SetRowText(int row, const std::wstring& text) {
  window_.RunOnUiThread([&] {
    // A row without this label is skipped. The text goes into the label's user data, not its
    // visible text, which progress updates may change.
    if (CControlUI* label = window_.ListRowControl(window_.m_listInvoice, row, L"progress_text"))
      label->SetUserData(text.c_str());
  });
}

void CMainWindowCardHost::SetRunBusy(bool busy) {
  // The flag changes at once on the calling thread, before the UI thread shows or hides the
  // animation.
  window_.m_idle[kInvoiceOcr] = !busy;
  window_.RunOnUiThread([&] { window_.ShowGifPic(busy); });
}
