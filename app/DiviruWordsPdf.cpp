// PDF mode in the main window: the list rows, the page-range and password
// dialogs, and the window side of the PDF workers, which run on threads of
// their own and reach the controls only through the UI thread.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cwchar>

#include "DiviruWords.h"
#include "OutputNames.h"
#include "PasswordWnd.h"
#include "SelPage.h"
#include "platform/win32.h"
#include "recognition/PageRange.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

// Both the stored password and the page text are reset only when the new row has a "filepage"
// control, so a file added again starts with no password and all pages selected.
void CDiviruWords::AddItem_PdfOcr(const std::wstring& path) {
  LOG4CPLUS_INFO(Log(), ">>IN AddItem_PdfOcr...");
  CControlUI* row = AddListRow(m_listPdf, 9, L"listitem_addpdf.xml", path);
  CControlUI* pages = row ? m_pm.FindSubControlByName(row, L"filepage") : nullptr;
  if (pages) {
    m_fileLists.SetPdfPassword(path, L"");
    pages->SetText(kAllPages);
  }
  LOG4CPLUS_INFO(Log(), ">>OUT AddItem_PdfOcr...");
}

void CDiviruWords::StartPdfPageCountReader() {
  // The list is copied into the lambda on the calling thread, so the worker walks its own copy and
  // rows added or removed later do not disturb it.
  m_workers.Start([this, list = *m_fileLists.ListOfMode(kPdfOcr)] { m_pdfRecognition->ThreadProc_AddPdfList(list); });
}

LRESULT CDiviruWords::OnReadPdfPages(WPARAM, LPARAM, bool&) {
  StartPdfPageCountReader();
  return 0;
}

void CDiviruWords::StartPdfRun() {
  // Taken here, before the thread runs, so that a second click starts no second run.
  m_idle[kPdfOcr] = false;
  m_workers.Start([this, list = *m_fileLists.ListOfMode(kPdfOcr)] {
    m_pdfRecognition->ThreadProc_PdfOcr(list);
    // Set only after ThreadProc_PdfOcr has returned, so the mode counts as busy for the whole run.
    m_idle[kPdfOcr] = true;
  });
}

void CDiviruWords::OnPageRangeButton(TNotifyUI& msg) {
  if (!TipsWnd()) return;
  const int row = RowIndexOfButton(msg.pSender);
  // A negative index means the button belongs to no row; m_pageRangeRow then keeps its earlier
  // value.
  if (row < 0) return;
  m_pageRangeRow = row;
  CSelPage dialog(m_pageRangeRow, m_hWnd);
  ShowModalWnd(&dialog, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 800, 234);
}

bool CDiviruWords::KeepLayout() {
  bool keep = false;
  // The lambda writes to a local by reference, so RunOnUiThread has to finish it before this
  // method returns. The other getters here rely on the same.
  RunOnUiThread([&] { keep = m_keepLayout; });
  return keep;
}

void CDiviruWords::PostProgress(int row, int value) {
  ::PostMessageW(m_hWnd, WM_PDF_PROGRESS, static_cast<WPARAM>(row), static_cast<LPARAM>(value));
}

// Kept until the row's last progress arrives: that message is posted after
// this one is stored, so it finds the note.
void CDiviruWords::SetRowNote(int row, const std::wstring& note, const std::wstring& detail) {
  RunOnUiThread([&] { m_pdfRowNotes[row] = {note, detail}; });
}

// A row has ended when its value is below 0 or at least 100: 40 only moves the progress, while -1
// or 100 also puts the stored note on the label. The note comes after ShowRowProgress so that it
// is the text that stays.
LRESULT CDiviruWords::OnPdfProgress(WPARAM wParam, LPARAM lParam, bool&) {
  const int row = static_cast<int>(wParam), value = static_cast<int>(lParam);
  ShowRowProgress(m_listPdf, row, value);
  CControlUI* text = PdfRowControl(row, L"progress_text");
  if (!text) return 0;
  const auto note = m_pdfRowNotes.find(row);
  const bool ended = value < 0 || value >= 100;
  const bool noted = ended && note != m_pdfRowNotes.end() && !note->second.first.empty();
  if (noted) {
    text->SetText(note->second.first.c_str());
    text->SetToolTip(note->second.second.c_str());
  }
  return 0;
}

bool CDiviruWords::GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) {
  bool found = false;
  RunOnUiThread([&] {
    CControlUI* range = PdfRowControl(row, L"btn_pagerange");
    CControlUI* pages = PdfRowControl(row, L"filepage");
    // The two open buttons are only checked for, not read: a row counts as found when all four
    // controls exist. Otherwise both output strings stay as the caller passed them.
    if (!range || !pages || !PdfRowControl(row, L"btn_openfile") || !PdfRowControl(row, L"btn_openpath")) return;
    pageRange = range->GetText().GetData();
    pageCount = pages->GetText().GetData();
    found = true;
  });
  return found;
}

void CDiviruWords::SetPageCountText(int row, const std::wstring& text) {
  RunOnUiThread([&] {
    if (CControlUI* pages = PdfRowControl(row, L"filepage")) pages->SetText(text.c_str());
  });
}

std::wstring CDiviruWords::AskPassword(int, const std::wstring& path) {
  CPasswordWnd window(GetPathOrName(path, false), path, m_hWnd);
  ShowModalWnd(&window, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  std::wstring password;
  // The answer is read from the file lists under the same path, not from the dialog object.
  RunOnUiThread([&] { password = m_fileLists.PdfPassword(path); });
  return password;
}

bool CDiviruWords::SaveRangePage(const std::wstring& pagePicture, int outputType, RecognitionFailure& failure) {
  // Page mode (true) puts the output beside the page picture with only the extension changed:
  // "p1.png" with OUT_TXT becomes "p1.txt".
  return PicFileSaveTo(kPdfOcr, pagePicture, outputType, true, nullptr, &failure);
}

void CDiviruWords::SetRowOutput(int row, const std::wstring& outputPath) {
  RunOnUiThread([&] { SetRowOutputPath(m_listPdf, row, outputPath); });
}

void CDiviruWords::SetRunBusy(bool busy) {
  m_idle[kPdfOcr] = !busy;
  RunOnUiThread([&] {
    // Notes are cleared at the start of a run and not at its end, because posted progress messages
    // may still be queued then and need them.
    if (busy) m_pdfRowNotes.clear();
    ShowGifPic(busy);
  });
}
