// The card, ticket and invoice mode: a kind is chosen on the card page, its
// pictures are listed, and a worker writes each picture's fields as labelled
// lines into a text file and shows them.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <fstream>
#include <thread>

#include "recognition/CardKinds.h"
#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

void CDiviruWords::OnCardKindButton(TNotifyUI& msg) {
  if (const CardKind* kind = FindCardKindByButton(WideToUtf8(msg.pSender->GetName().GetData())))
    SetInvoiceImage(Utf8ToWide(kind->button), kind->code);
}

void CDiviruWords::SetInvoiceImage(const std::wstring& buttonName, int kind) {
  // Choosing a kind empties the list the card worker reads: not while it runs.
  if (!m_idle[kInvoiceOcr]) {
    TipsWnd();
    return;
  }
  if (kind == m_cardKind && !m_cardFiles.empty()) {
    m_leftLayout->SelectItem(8);
    SetVisible_ToolBar();
    return;
  }
  m_listInvoice->RemoveAll();
  m_cardFiles.clear();
  SetResultBusy(m_invoiceOcrtext, false);
  m_cardKind = kind;
  m_leftLayout->SelectItem(6);
  if (CControlUI* add = Find(L"btn_invoiceocr_showselect")) add->SetUserData(buttonName.c_str());
  SetVisible_ToolBar();
  if (auto* txt = static_cast<COptionUI*>(Find(L"opt_txt"))) txt->Selected(true, false);
}

bool CDiviruWords::Invoice_FileSaveTo(const std::wstring& picture, int kind, std::wstring& text) {
  const CardKind* info = FindCardKind(kind);
  const std::wstring output = GetSave_To_FilePathName(picture, OUT_TXT);
  if (output.empty() || !info) {
    LOG4CPLUS_INFO(Log(), "保存路径为空：" << WideToUtf8(output));
    return false;
  }
  std::vector<tagScShape> blocks;
  PubData::CPubData service;
  std::wstring path = picture;
  if ((service.*(info->call))(path, blocks) != 0) {
    LOG4CPLUS_INFO(Log(), "网络获取图片上的文字失败，图片路径：" << WideToUtf8(picture));
    return false;
  }
  const std::string lines = FormatCardLines(*info, blocks);
  std::ofstream file(WideToUtf8(output), std::ios::binary | std::ios::trunc);
  file << lines;
  file.close();
  // A file that could not be written is a failed picture, not a recognised one.
  if (!file.good()) return false;
  text = AnsiToWide(lines);
  m_cardResultText = text;
  ::SendMessageW(m_hWnd, WM_SHOW_INVOICE_RESULT, 0, 0);
  m_history.WriteIniHistoryFile(OcrModeName(kInvoiceOcr), picture, output);
  return true;
}

unsigned CDiviruWords::ThreadProc_InvoiceOcr(void* window) {
  auto* self = static_cast<CDiviruWords*>(window);
  self->RunOnUiThread([&] { self->ShowGifPic(true); });
  std::vector<std::wstring> files;
  int kind = -1;
  self->RunOnUiThread([&] {
    files = self->m_cardFiles;
    kind = self->m_cardKind;
  });
  for (const std::wstring& file : files) {
    std::wstring text;
    if (self->Invoice_FileSaveTo(file, kind, text)) self->RaiseUsage(CardUsageKey(kind));
    else LOG4CPLUS_INFO(Log(), "票证识别失败,文件的名字" << WideToUtf8(file));
  }
  self->m_idle[kInvoiceOcr] = true;
  self->RunOnUiThread([&] { self->ShowGifPic(false); });
  return 0;
}
