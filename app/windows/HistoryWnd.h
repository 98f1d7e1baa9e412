// The runs of one OCR mode recorded in main.ini (date, input file, output file):
// a click on a file shows it in the file manager, "清空记录" clears the mode's history.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZrocrWindow.h"

class HistorySection;

class CHistoryWnd : public CZrocrWindow {
 public:
  // mode: the OCR mode (0 to 4); iniPath: the history file, main.ini in the program folder unless given.
  explicit CHistoryWnd(int mode, std::wstring iniPath = {});
  ~CHistoryWnd() override;
  const wchar_t* GetWindowClassName() const override { return L"password_wnd"; }

  // Writes Count 0 into the mode's section and empties the list; the numbered keys stay.
  // False when the file could not be written.
  bool CleanIniHistoryFile();

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"history.xml"; }
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  // A history of any length opens at once: the list holds rows for what its view
  // shows, and scrolling fills them with the records that come into view. The
  // paddings above the first row and below the last stand for the records that are
  // out of view, so the scroll bar spans the whole history.
  void ShowRecordsFrom(int first);
  void ShowRecordsInView();
  DuiLib::CControlUI* AddHistoryRow();
  void FillHistoryRow(DuiLib::CControlUI* row, const std::wstring& date, const std::wstring& inputPath,
                      const std::wstring& outputPath);
  // The note "暂无转换记录" shows exactly while the list has no rows.
  void ShowEmptyNote();
  void ShowInFileManager(const std::wstring& path);
  void OnInputFile(DuiLib::TNotifyUI& msg);
  void OnOutputFile(DuiLib::TNotifyUI& msg);
  void OnClean(DuiLib::TNotifyUI&) { CleanIniHistoryFile(); }

  int m_mode = 0;
  std::wstring m_iniPath;
  DuiLib::CListUI* m_list = nullptr;
  std::unique_ptr<HistorySection> m_history;
  std::vector<UINT> m_listed;  // the indexes of the records the list shows, in key order
};
