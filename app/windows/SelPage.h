// Asks which pages of a listed PDF file are to be recognised: a start and an end
// page, or all pages, optionally for every other listed file too. The answer goes
// to the owner with WM_PDF_PAGERANGE before the dialog closes.
#pragma once

#include <optional>
#include <string>

#include "PdfDialogMessages.h"
#include "ZrocrWindow.h"

class CSelPage : public CZrocrWindow {
 public:
  // row: the PDF list row the range is for (the owner's concern).
  CSelPage(int row, HWND owner);
  const wchar_t* GetWindowClassName() const override { return L"SelPage"; }
  int GetRow() const { return m_row; }

  // The range text sent for two page edits: "start-end" as typed; none when either is empty.
  static std::optional<std::wstring> PageRangeText(const std::wstring& start, const std::wstring& end);

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"selpage.xml"; }
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

 private:
  void SendPageRange(const std::wstring& range);
  void OnCloseButton(DuiLib::TNotifyUI&) { Close(IDCANCEL); }
  void OnOk(DuiLib::TNotifyUI&);
  void OnAllPages(DuiLib::TNotifyUI&);

  int m_row = 0;
  HWND m_owner = nullptr;
  DuiLib::CControlUI* m_start = nullptr;
  DuiLib::CControlUI* m_end = nullptr;
  DuiLib::COptionUI* m_allFiles = nullptr;
};
