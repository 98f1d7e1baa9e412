/*
 * Carries the calls of a recognition worker to the main window. Calls that touch controls or
 * shared texts run through RunOnUiThread, which finishes the work before it returns, so the
 * lambdas may capture arguments by reference; the file-saving calls go straight to the window on
 * the caller's thread. mode_ picks the list and the idle flag. For one row, the progress 100 must
 * come before the text, since SetRowProgress notes the row that SetRowText then selects.
 */
#include "MainWindowListHost.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

CMainWindowListHost::CMainWindowListHost(CDiviruWords& window, int mode) : window_(window), mode_(mode) {}

std::wstring CMainWindowListHost::GetSave_To_FilePathName(const std::wstring& path, int outputType) {
  return window_.GetSave_To_FilePathName(path, outputType);
}

void CMainWindowListHost::SetRowProgress(int row, int value) {
  if (value == 100) recognisedRow_ = row;
  window_.RunOnUiThread([&] { window_.ShowRowProgress(window_.ListOfMode(mode_), row, value); });
}

void CMainWindowListHost::SetRowOutput(int row, const std::wstring& outputPath) {
  window_.RunOnUiThread([&] { window_.SetRowOutputPath(window_.ListOfMode(mode_), row, outputPath); });
}

void CMainWindowListHost::SetRowText(int row, const std::wstring& text) {
  // After progress 100 for row 3, a text for row 3 selects it; an empty text, or one for row 4,
  // moves no selection.
  const bool shown = row == recognisedRow_ && !text.empty();
  window_.RunOnUiThread([&] {
    CListUI* list = window_.ListOfMode(mode_);
    // Kept before the selection changes, as ShowRowResult reads the text from this label's user
    // data.
    if (CControlUI* label = window_.ListRowControl(list, row, L"progress_text")) label->SetUserData(text.c_str());
    // The text view shows this row's text now: the selection goes with it, so
    // that the row marked and the text shown never belong to two pictures.
    if (shown && list) list->SelectItem(row);
    // A row selected already, whose run has just ended otherwise, shows what it holds now.
    else if (list && list->GetCurSel() == row) window_.ShowRowResult(list, row);
  });
}

void CMainWindowListHost::SetRunBusy(bool busy) {
  window_.m_idle[mode_] = !busy;
  window_.RunOnUiThread([&] { window_.ShowGifPic(busy); });
}

void CMainWindowListHost::SetShowEditText(const std::wstring&, const std::wstring& text) {
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>IN SetShowEditText...");
  // WM_SHOW_INVOICE_RESULT carries no text, so it has to be stored before the message is sent.
  window_.RunOnUiThread([&] { window_.m_cardResultText = text; });
  ::SendMessageW(window_.m_hWnd, WM_SHOW_INVOICE_RESULT, 0, 0);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>OUT SetShowEditText...");
}

bool CMainWindowListHost::PicFileSaveTo(const std::wstring& picture, int outputType, std::wstring& outputPath,
                                        RecognitionFailure& failure) {
  return window_.PicFileSaveTo(kBatchOcr, picture, outputType, false, &outputPath, &failure);
}

bool CMainWindowListHost::PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType,
                                                 const std::wstring& pageFile, RecognitionFailure& failure) {
  return window_.PicFileSaveTo_BatchOcr(picture, outputType, pageFile, &failure);
}

void CMainWindowListHost::SetRowNote(int row, const std::wstring& note, const std::wstring& detail) {
  window_.RunOnUiThread([&] {
    // The note replaces the percentage in the same label, and the next ShowRowProgress overwrites
    // it and clears the tool tip. While the row has no kept text, selecting it shows the detail.
    if (CControlUI* label = window_.ListRowControl(window_.ListOfMode(mode_), row, L"progress_text")) {
      label->SetText(note.c_str());
      label->SetToolTip(detail.c_str());
    }
  });
}

std::wstring CMainWindowListHost::BatchText() {
  std::wstring text;
  window_.RunOnUiThread([&] { text = window_.m_batchText; });
  return text;
}

void CMainWindowListHost::ShowMergedWithout(const MergedWithoutNotice& notice) {
  window_.RunOnUiThread([&] {
    // The run's work is over: the busy animation does not go on behind the box.
    window_.ShowGifPic(false);
    window_.ShowMessageBoxWnd(L"温馨提示!", notice.text, notice.names, L"知道了", L"");
  });
}
