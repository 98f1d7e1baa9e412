// PDF mode in the main window: the list rows, the page-range and password
// dialogs, and the window side of the PDF workers, which run on threads of
// their own and reach the controls only through the UI thread.
#include <cwchar>

#include "DiviruWords.h"
#include "OutputNames.h"
#include "PasswordWnd.h"
#include "SelPage.h"
#include "platform/win32.h"
#include "recognition/PageRange.h"

using namespace DuiLib;

void CDiviruWords::AddItem_PdfOcr(const std::wstring& path) {
  if (m_leftLayout->GetCurSel() != 9) m_leftLayout->SelectItem(9);
  const int count = m_listPdf->GetCount();
  CDialogBuilder builder;
  CControlUI* row = builder.Create(L"listitem_addpdf.xml", nullptr, this, &m_pm);
  if (!row) return;
  m_listPdf->Add(row);
  row->SetUserData(std::to_wstring(count).c_str());
  if (CControlUI* name = m_pm.FindSubControlByName(row, L"filename")) {
    name->SetText(FileNameOf(path).c_str());
    name->SetToolTip(path.c_str());
  }
  if (CControlUI* id = m_pm.FindSubControlByName(row, L"id")) id->SetText(std::to_wstring(count + 1).c_str());
  if (CControlUI* pages = m_pm.FindSubControlByName(row, L"filepage")) {
    m_pdfPasswords[path].clear();
    pages->SetText(kAllPages);
  }
}

CControlUI* CDiviruWords::ListRowControl(CListUI* list, int row, const wchar_t* name) {
  CControlUI* item = list && row >= 0 ? list->GetItemAt(row) : nullptr;
  return item ? m_pm.FindSubControlByName(item, name) : nullptr;
}

void CDiviruWords::ShowRowProgress(CListUI* list, int row, int value) {
  CControlUI* text = ListRowControl(list, row, L"progress_text");
  auto* bar = static_cast<CProgressUI*>(ListRowControl(list, row, L"progress"));
  if (value < 0) {
    if (text) text->SetText(L"失败");
    if (bar) {
      bar->SetValue(100);
      bar->SetAttribute(L"foreimage", L"progressfail.png");
    }
  } else {
    if (text) text->SetText((std::to_wstring(value) + L"%").c_str());
    if (bar) bar->SetValue(value);
  }
}

void CDiviruWords::SetRowOutputPath(CListUI* list, int row, const std::wstring& outputPath) {
  for (const wchar_t* name : {L"btn_openfile", L"btn_openpath"})
    if (CControlUI* button = ListRowControl(list, row, name)) button->SetUserData(outputPath.c_str());
}

void CDiviruWords::StartPdfPageCountReader() {
  std::lock_guard<std::mutex> hold(m_workerThreadsLock);
  m_workerThreads.emplace_back([this, list = m_pdfFiles] { m_pdfRecognition->ThreadProc_AddPdfList(list); });
}

LRESULT CDiviruWords::OnReadPdfPages(WPARAM, LPARAM, bool&) {
  StartPdfPageCountReader();
  return 0;
}

void CDiviruWords::StartPdfRun() {
  // Taken here, before the thread runs, so that a second click starts no second run.
  m_idle[kPdfOcr] = false;
  std::lock_guard<std::mutex> hold(m_workerThreadsLock);
  m_workerThreads.emplace_back([this, list = m_pdfFiles] {
    m_pdfRecognition->ThreadProc_PdfOcr(list);
    m_idle[kPdfOcr] = true;
  });
}

// The list row holding a row button: button, container, horizontal layout, list element.
static CControlUI* RowOfButton(CControlUI* button) {
  CControlUI* row = button;
  for (int level = 0; level < 3 && row; ++level) row = row->GetParent();
  return row;
}

// The row's index from its user data; -1 when it has none.
static int RowIndexOf(CControlUI* row) {
  const std::wstring text = row ? row->GetUserData().GetData() : L"";
  return text.empty() ? -1 : static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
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
  const int index = RowIndexOf(RowOfButton(msg.pSender));
  CListUI* list = m_ocrMode == kBatchOcr ? m_listBatch : m_ocrMode == kInvoiceOcr ? m_listInvoice : m_listPdf;
  std::vector<std::wstring>& files =
      m_ocrMode == kBatchOcr ? m_batchFiles : m_ocrMode == kInvoiceOcr ? m_cardFiles : m_pdfFiles;
  if (index < 0 || index >= static_cast<int>(files.size())) return;
  files.erase(files.begin() + index);
  list->RemoveAt(index);
  for (int row = 0; row < list->GetCount(); ++row) {
    list->GetItemAt(row)->SetUserData(std::to_wstring(row).c_str());
    if (CControlUI* id = ListRowControl(list, row, L"id")) id->SetText(std::to_wstring(row + 1).c_str());
  }
  if (list->GetCount() > 0) return;
  static const std::map<int, std::pair<int, int>> kEmptyPages = {{kBatchOcr, {7, 1}}, {kInvoiceOcr, {8, 6}}};
  const auto pages = kEmptyPages.find(m_ocrMode);
  const int listPage = pages == kEmptyPages.end() ? 9 : pages->second.first;
  if (m_leftLayout->GetCurSel() != listPage) return;
  if (m_ocrMode == kBatchOcr) SetResultBusy(m_batchOcrtext, false);
  if (m_ocrMode == kInvoiceOcr) SetResultBusy(m_invoiceOcrtext, false);
  m_leftLayout->SelectItem(pages == kEmptyPages.end() ? 4 : pages->second.second);
  const int mode = m_ocrMode == kBatchOcr || m_ocrMode == kInvoiceOcr ? m_ocrMode : kPdfOcr;
  SelectOption(mode);
  if (mode == kInvoiceOcr) SetVisible_ToolBar();
}

void CDiviruWords::OnPageRangeButton(TNotifyUI& msg) {
  if (!TipsWnd()) return;
  const int row = RowIndexOf(RowOfButton(msg.pSender));
  if (row < 0) return;
  m_pageRangeRow = row;
  CSelPage dialog(m_pageRangeRow, m_hWnd);
  ShowModalWnd(&dialog, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 800, 234);
}

bool CDiviruWords::KeepLayout() {
  bool keep = false;
  RunOnUiThread([&] { keep = m_keepLayout; });
  return keep;
}

void CDiviruWords::PostProgress(int row, int value) {
  ::PostMessageW(m_hWnd, WM_PDF_PROGRESS, static_cast<WPARAM>(row), static_cast<LPARAM>(value));
}

bool CDiviruWords::GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) {
  bool found = false;
  RunOnUiThread([&] {
    CControlUI* range = PdfRowControl(row, L"btn_pagerange");
    CControlUI* pages = PdfRowControl(row, L"filepage");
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
  CPasswordWnd window(FileNameOf(path), path, m_hWnd);
  ShowModalWnd(&window, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  std::wstring password;
  RunOnUiThread([&] {
    auto entry = m_pdfPasswords.find(path);
    if (entry != m_pdfPasswords.end()) password = entry->second;
  });
  return password;
}

bool CDiviruWords::SaveRangePage(const std::wstring& pagePicture, int outputType) {
  return PicFileSaveTo(kPdfOcr, pagePicture, outputType, true);
}

void CDiviruWords::SetRowOutput(int row, const std::wstring& outputPath) {
  RunOnUiThread([&] { SetRowOutputPath(m_listPdf, row, outputPath); });
}

void CDiviruWords::SetRunBusy(bool busy) {
  m_idle[kPdfOcr] = !busy;
  RunOnUiThread([&] { ShowGifPic(busy); });
}
