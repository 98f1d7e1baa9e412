// The rows of the batch, card and PDF lists: adding a file to its mode's list
// and building its row, removing one, the row buttons, a row's progress and
// output, and the text shown when a row is selected. The file lists themselves
// are the one CFileLists; a list control shows row i for entry i.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cwchar>

#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

int RowIndexOfButton(CControlUI* button) {
  // button, container, horizontal layout, list element
  CControlUI* row = button;
  for (int level = 0; level < 3 && row; ++level) row = row->GetParent();
  const std::wstring text = row ? row->GetUserData().GetData() : L"";
  return text.empty() ? -1 : static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

CListUI* CDiviruWords::ListOfMode(int mode) const {
  switch (mode) {
    case kBatchOcr: return m_listBatch;
    case kInvoiceOcr: return m_listInvoice;
    case kPdfOcr: return m_listPdf;
    default: return nullptr;
  }
}

bool CDiviruWords::AddFileNameToVec(const std::wstring& path) {
  switch (m_fileLists.AddFileNameToVec(m_ocrMode, path)) {
    case AddFileResult::AlreadyListed:
      return true;
    case AddFileResult::ListFull:
      ::SendMessageW(m_hWnd, WM_LIST_FULL, 0, 0);
      return false;
    case AddFileResult::NotAListMode:
      return false;
    case AddFileResult::Added:
      break;
  }
  if (m_ocrMode == kBatchOcr) AddItem_Batch(path);
  else if (m_ocrMode == kInvoiceOcr) AddItem_Invoice(path);
  else AddItem_PdfOcr(path);
  return false;
}

bool CDiviruWords::DeleteFileNameToVec(int index) { return m_fileLists.DeleteFileNameToVec(m_ocrMode, index); }

CControlUI* CDiviruWords::AddListRow(CListUI* list, int page, const wchar_t* layout, const std::wstring& path) {
  if (m_leftLayout->GetCurSel() != page) m_leftLayout->SelectItem(page);
  const int count = list->GetCount();
  CDialogBuilder builder;
  CControlUI* row = builder.Create(layout, nullptr, this, &m_pm);
  if (!row) return nullptr;
  list->Add(row);
  row->SetUserData(std::to_wstring(count).c_str());
  if (CControlUI* name = m_pm.FindSubControlByName(row, L"filename")) {
    name->SetText(GetPathOrName(path, false).c_str());
    name->SetToolTip(path.c_str());
  }
  if (CControlUI* id = m_pm.FindSubControlByName(row, L"id")) id->SetText(std::to_wstring(count + 1).c_str());
  return row;
}

void CDiviruWords::AddItem_Batch(const std::wstring& path) { AddListRow(m_listBatch, 7, L"listitem_addpic.xml", path); }

void CDiviruWords::AddItem_Invoice(const std::wstring& path) {
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>IN AddItem_Invoice...");
  AddListRow(m_listInvoice, 8, L"listitem_addpic.xml", path);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>OUT AddItem_Invoice...");
}

void CDiviruWords::RenumberRows(CListUI* list) {
  for (int row = 0; row < list->GetCount(); ++row) {
    list->GetItemAt(row)->SetUserData(std::to_wstring(row).c_str());
    if (CControlUI* id = ListRowControl(list, row, L"id")) id->SetText(std::to_wstring(row + 1).c_str());
  }
}

CControlUI* CDiviruWords::ListRowControl(CListUI* list, int row, const wchar_t* name) {
  CControlUI* item = list && row >= 0 ? list->GetItemAt(row) : nullptr;
  return item ? m_pm.FindSubControlByName(item, name) : nullptr;
}

void CDiviruWords::ShowRowProgress(CListUI* list, int row, int value) {
  CControlUI* text = ListRowControl(list, row, L"progress_text");
  auto* bar = static_cast<CProgressUI*>(ListRowControl(list, row, L"progress"));
  // A failed row has no output to open; a new run over it may give it one.
  for (const wchar_t* name : {L"btn_openfile", L"btn_openpath"})
    if (CControlUI* button = ListRowControl(list, row, name)) button->SetVisible(value >= 0);
  if (text) text->SetToolTip(L"");
  if (value < 0) {
    if (text) text->SetText(L"失败");
    if (bar) {
      bar->SetValue(100);
      bar->SetAttribute(L"foreimage", L"progressfail.png");
    }
  } else {
    if (text) text->SetText((std::to_wstring(value) + L"%").c_str());
    if (bar) {
      // A second run over the same rows starts from the ordinary bar again.
      if (value < 100) bar->SetAttribute(L"foreimage", L"progress.png");
      bar->SetValue(value);
    }
  }
}

void CDiviruWords::SetRowOutputPath(CListUI* list, int row, const std::wstring& outputPath) {
  for (const wchar_t* name : {L"btn_openfile", L"btn_openpath"})
    if (CControlUI* button = ListRowControl(list, row, name)) button->SetUserData(outputPath.c_str());
}

void CDiviruWords::ShowRowsWaiting(CListUI* list) {
  if (!list) return;
  for (int row = 0; row < list->GetCount(); ++row) {
    ShowRowProgress(list, row, 0);
    SetRowOutputPath(list, row, L"");
    if (CControlUI* label = ListRowControl(list, row, L"progress_text")) label->SetUserData(L"");
  }
  // A row selected before shows the waiting look with its text gone.
  if (list->GetCurSel() >= 0 && list != m_listPdf) ShowRowResult(list, list->GetCurSel());
}

void CDiviruWords::OnRowOpenButton(TNotifyUI& msg) {
  if (!TipsWnd()) return;
  const std::wstring output = msg.pSender->GetUserData().GetData();
  if (output.empty() || GetFileAttributesW(output.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const std::wstring parameters = msg.pSender->GetName() == L"btn_openpath" ? L"/select," + output : output;
  ShellExecuteW(nullptr, L"open", L"Explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void CDiviruWords::OnRowRemoveButton(TNotifyUI& msg) {
  if (!TipsWnd()) return;
  const int index = RowIndexOfButton(msg.pSender);
  if (index < 0 || !DeleteFileNameToVec(index)) return;
  const int mode = m_ocrMode == kBatchOcr || m_ocrMode == kInvoiceOcr ? m_ocrMode : kPdfOcr;
  CListUI* list = ListOfMode(mode);
  list->RemoveAt(index);
  RenumberRows(list);
  if (list->GetCount() > 0) return;
  // The list page of each mode and the start page it goes back to when its last row goes.
  static const std::map<int, std::pair<int, int>> kEmptyPages = {{kBatchOcr, {7, 1}}, {kInvoiceOcr, {8, 6}},
                                                                 {kPdfOcr, {9, 4}}};
  const auto& [listPage, startPage] = kEmptyPages.at(mode);
  if (m_leftLayout->GetCurSel() != listPage) return;
  if (mode == kBatchOcr) SetResultBusy(m_batchOcrtext, false);
  if (mode == kInvoiceOcr) SetResultBusy(m_invoiceOcrtext, false);
  m_leftLayout->SelectItem(startPage);
  SelectOption(mode);
  if (mode == kInvoiceOcr) SetVisible_ToolBar();
}

void CDiviruWords::OnListItemSelect(TNotifyUI& msg) {
  auto* list = static_cast<CListUI*>(msg.pSender);
  ShowRowResult(list, list->GetCurSel());
}

void CDiviruWords::ShowRowResult(CListUI* list, int row) {
  CControlUI* view = list == m_listBatch ? m_batchOcrtext : m_invoiceOcrtext;
  CControlUI* label = ListRowControl(list, row, L"progress_text");
  if (!label) return;
  // A failed row has no text of its own: it shows why it failed (its tool tip),
  // never the text another picture left on show.
  std::wstring text = label->GetUserData().GetData();
  if (text.empty()) text = label->GetToolTip().GetData();
  if (text.empty()) {
    SetResultBusy(view, false);
    return;
  }
  SetResultBusy(view, true);
  ShowResultText(view, text);
}
