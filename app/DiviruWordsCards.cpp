// The card, ticket and invoice mode: a kind is chosen on the card page, its
// pictures are listed, and a worker writes each picture's fields as labelled
// lines into a text file and shows them.
#include "recognition/CardKinds.h"
#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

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

void CDiviruWords::StartCardRun() {
  // Taken here, before the thread runs, so that a second click starts no second run.
  m_idle[kInvoiceOcr] = false;
  std::lock_guard<std::mutex> hold(m_workerThreadsLock);
  m_workerThreads.emplace_back([this, pictures = m_cardFiles, kind = m_cardKind] {
    m_cardRecognition->ThreadProc_InvoiceOcr(pictures, kind);
    m_idle[kInvoiceOcr] = true;
  });
}
