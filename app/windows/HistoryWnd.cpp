/*
 * Shows one mode's history through a small, fixed set of list rows that are refilled as the user
 * scrolls. Opening reads the section once and keeps the indexes of the showable records; each
 * scroll position becomes a first record, and only the records from there on are decoded into the
 * rows. Clicks find their file through the path stored on the button. Clearing reads the file
 * again before it resets the count, then empties the rows and the indexes.
 */
#include "HistoryWnd.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <utility>

#include "HistoryRecords.h"
#include "platform/win32.h"
#include "workflow/MainIni.h"
#include "workflow/OcrModes.h"
#include "workflow/SessionTemp.h"

namespace {

// Rows enough for the list's view at any scale (the skin's view holds about nine)
// and one more for a row cut at each edge.
constexpr size_t kRowsInView = 16;

// ZROCR's log convention: entry and exit lines of the routines that change files.
void LogLine(const char* line) { LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), line); }

}  // namespace

CHistoryWnd::CHistoryWnd(int mode, std::wstring iniPath)
    : m_mode(mode), m_iniPath(iniPath.empty() ? MainIniPath(GetProgramFolder()) : std::move(iniPath)) {}

// Defined here because the unique_ptr member needs the complete HistorySection to delete it.
CHistoryWnd::~CHistoryWnd() = default;

void CHistoryWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  // The cast is unchecked: the skin must give this name to a list control.
  m_list = static_cast<DuiLib::CListUI*>(m_pm.FindControl(L"list_history"));
  if (!m_list) {
    ::PostQuitMessage(0);
    return;
  }
  m_history = std::make_unique<HistorySection>(OcrModeName(m_mode), m_iniPath);
  m_listed = m_history->ListedIndexes();
  // There are never more rows than records, which keeps the upper bound of the clamp in
  // ShowRecordsFrom from going below 0.
  const size_t rows = std::min(m_listed.size(), kRowsInView);
  for (size_t row = 0; row < rows; ++row)
    if (!AddHistoryRow()) break;
  ShowRecordsFrom(0);
  ShowEmptyNote();
}

void CHistoryWnd::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_SCROLL && m_list && msg.pSender == m_list->GetList()) ShowRecordsInView();
  CZrocrWindow::Notify(msg);
}

void CHistoryWnd::ShowRecordsInView() {
  const int rowHeight = m_list->GetCount() > 0 ? m_list->GetItemAt(0)->GetFixedHeight() : 0;
  // Whole rows scrolled past give the first record: 300 pixels at a row height of 60 start at
  // record 5.
  if (rowHeight > 0) ShowRecordsFrom(m_list->GetScrollPos().cy / rowHeight);
}

void CHistoryWnd::ShowRecordsFrom(int first) {
  const int rows = m_list ? m_list->GetCount() : 0;
  if (rows == 0) return;
  const int records = static_cast<int>(m_listed.size());
  // The last rows stay filled at the end of the scroll range: 100 records in 16 rows start at 84
  // at the latest.
  first = std::clamp(first, 0, records - rows);
  const int rowHeight = m_list->GetItemAt(0)->GetFixedHeight();
  const DuiLib::CDPI& dpi = *m_pm.GetDPIObj();
  // The row height is in scaled pixels, so the paddings are converted back. With 100 records, 16
  // rows of 60 pixels and first at 5, they stand for 300 pixels above and 4740 below.
  const int above = dpi.ScaleBackUp(first * rowHeight), below = dpi.ScaleBackUp((records - first - rows) * rowHeight);
  for (int row = 0; row < rows; ++row) {
    DuiLib::CControlUI* item = m_list->GetItemAt(row);
    // Each row is set on every pass, zeros included; a single row carries both paddings.
    item->SetPadding(RECT{0, row == 0 ? above : 0, 0, row == rows - 1 ? below : 0});
    const auto record = SplitHistoryEntry(m_history->ReadHistoryEntry(m_listed[static_cast<size_t>(first + row)]));
    if (record) FillHistoryRow(item, record->date, record->inputPath, record->outputPath);
  }
  // The rows now stand for other records: a row marked before would mark another one.
  m_list->SelectItem(-1);
}

void CHistoryWnd::ShowEmptyNote() {
  if (DuiLib::CControlUI* note = m_pm.FindControl(L"history_empty")) note->SetVisible(!m_list || m_list->GetCount() == 0);
}

DuiLib::CControlUI* CHistoryWnd::AddHistoryRow() {
  DuiLib::CDialogBuilder builder;
  // A null row means the skin could not be built; InitWindow then stops adding and works with the
  // rows it has.
  DuiLib::CControlUI* row = builder.Create(L"listitem_history.xml", nullptr, this, &m_pm);
  if (row) m_list->Add(row);
  return row;
}

void CHistoryWnd::FillHistoryRow(DuiLib::CControlUI* row, const std::wstring& date, const std::wstring& inputPath,
                                 const std::wstring& outputPath) {
  if (DuiLib::CControlUI* dateButton = m_pm.FindSubControlByName(row, L"date")) dateButton->SetText(date.c_str());
  const std::pair<const wchar_t*, const std::wstring*> files[] = {{L"infile", &inputPath}, {L"outfile", &outputPath}};
  for (const auto& [name, path] : files) {
    DuiLib::CControlUI* button = m_pm.FindSubControlByName(row, name);
    if (!button) continue;
    // The button shows only a shortened name, so the full path travels as its user data, where the
    // click handlers read it back.
    button->SetUserData(path->c_str());
    button->SetText(ShortHistoryFileName(*path).c_str());
  }
}

void CHistoryWnd::ShowInFileManager(const std::wstring& path) {
  // The /select switch opens the containing folder with the file highlighted.
  std::wstring parameters = L"/select," + path;
  ::ShellExecuteW(nullptr, L"open", L"Explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void CHistoryWnd::OnInputFile(DuiLib::TNotifyUI& msg) {
  std::wstring path = msg.pSender->GetUserData().str();
  if (!path.empty()) ShowInFileManager(path);
}

void CHistoryWnd::OnOutputFile(DuiLib::TNotifyUI& msg) {
  // A missing output file does nothing: there is no folder to show it in.
  std::wstring path = msg.pSender->GetUserData().str();
  if (!path.empty() && ::PathFileExistsW(path.c_str())) ShowInFileManager(path);
}

void CHistoryWnd::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<CHistoryWnd> kClicks = {
      {L"infile", &CHistoryWnd::OnInputFile},
      {L"outfile", &CHistoryWnd::OnOutputFile},
      {L"Clean", &CHistoryWnd::OnClean},
  };
  // All rows use the same button names, so the table picks the handler and the message's sender
  // tells which row was meant.
  DispatchClick(kClicks, *this, msg);
  CZrocrWindow::OnClick(msg);
}

bool CHistoryWnd::CleanIniHistoryFile() {
  LogLine(">>IN CleanIniHistoryFile...");
  wchar_t zero[16];
  swprintf(zero, 16, L"%d", 0);
  // The capture pictures the records name were kept for them alone: they go with them.
  std::vector<std::wstring> pictures;
  if (m_mode == kCaptureOcr) {
    // Read afresh, so records added since the window opened are included. It must come before
    // Count is written, because RecordIndexes stops at Count and would then find nothing.
    const HistorySection history(OcrModeName(m_mode), m_iniPath);
    for (UINT index : history.RecordIndexes())
      if (auto record = SplitHistoryEntry(history.ReadHistoryEntry(index))) pictures.push_back(record->inputPath);
  }
  bool written = ::WritePrivateProfileStringW(OcrModeName(m_mode).c_str(), L"Count", zero, m_iniPath.c_str());
  // Pictures are removed only once the zero is in the file; after a failed write the records still
  // name them.
  if (written) RemoveKeptCopies(pictures);
  if (m_list) m_list->RemoveAll();
  // The rows went first, so ShowRecordsFrom returns early instead of clamping against an empty
  // index list.
  m_listed.clear();
  ShowEmptyNote();
  LogLine(">>OUT CleanIniHistoryFile...");
  return written;
}

void CHistoryWnd::OnFinalMessage(HWND hWnd) {
  if (m_list) m_list->RemoveAll();
  // Notify and ShowRecordsFrom test this pointer, so a late message finds no list.
  m_list = nullptr;
  CZrocrWindow::OnFinalMessage(hWnd);
}
