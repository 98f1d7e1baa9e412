#include "HistoryWnd.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <utility>

#include "HistoryRecords.h"
#include "platform/win32.h"
#include "workflow/MainIni.h"
#include "workflow/OcrModes.h"
#include "workflow/SessionTemp.h"

namespace {

// ZROCR's log convention: entry and exit lines of the routines that change files.
void LogLine(const char* line) { LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), line); }

}  // namespace

CHistoryWnd::CHistoryWnd(int mode, std::wstring iniPath)
    : m_mode(mode), m_iniPath(iniPath.empty() ? MainIniPath(GetProgramFolder()) : std::move(iniPath)) {}

void CHistoryWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  m_list = static_cast<DuiLib::CListUI*>(m_pm.FindControl(L"list_history"));
  if (!m_list) {
    ::PostQuitMessage(0);
    return;
  }
  const HistorySection history(OcrModeName(m_mode), m_iniPath);
  for (UINT index : history.RecordIndexes()) {
    if (auto record = SplitHistoryEntry(history.ReadHistoryEntry(index)))
      AddHistoryRow(record->date, record->inputPath, record->outputPath);
  }
  ShowEmptyNote();
}

void CHistoryWnd::ShowEmptyNote() {
  if (DuiLib::CControlUI* note = m_pm.FindControl(L"history_empty")) note->SetVisible(!m_list || m_list->GetCount() == 0);
}

void CHistoryWnd::AddHistoryRow(const std::wstring& date, const std::wstring& inputPath,
                                const std::wstring& outputPath) {
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* row = builder.Create(L"listitem_history.xml", nullptr, this, &m_pm);
  if (!row) return;
  m_list->Add(row);
  if (DuiLib::CControlUI* dateButton = m_pm.FindSubControlByName(row, L"date")) dateButton->SetText(date.c_str());
  const std::pair<const wchar_t*, const std::wstring*> files[] = {{L"infile", &inputPath}, {L"outfile", &outputPath}};
  for (const auto& [name, path] : files) {
    DuiLib::CControlUI* button = m_pm.FindSubControlByName(row, name);
    if (!button) continue;
    button->SetUserData(path->c_str());
    button->SetText(ShortHistoryFileName(*path).c_str());
  }
}

void CHistoryWnd::ShowInFileManager(const std::wstring& path) {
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
    const HistorySection history(OcrModeName(m_mode), m_iniPath);
    for (UINT index : history.RecordIndexes())
      if (auto record = SplitHistoryEntry(history.ReadHistoryEntry(index))) pictures.push_back(record->inputPath);
  }
  bool written = ::WritePrivateProfileStringW(OcrModeName(m_mode).c_str(), L"Count", zero, m_iniPath.c_str());
  if (written) RemoveKeptCopies(pictures);
  if (m_list) m_list->RemoveAll();
  ShowEmptyNote();
  LogLine(">>OUT CleanIniHistoryFile...");
  return written;
}

void CHistoryWnd::OnFinalMessage(HWND hWnd) {
  if (m_list) m_list->RemoveAll();
  m_list = nullptr;
  CZrocrWindow::OnFinalMessage(hWnd);
}
