// The card, ticket and invoice mode: a kind is chosen on the card page, its
// pictures are listed, and a worker writes each picture's fields as labelled
// lines into a text file and shows them.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "recognition/CardKinds.h"
#include "DiviruWords.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

void CDiviruWords::OnCardKindButton(TNotifyUI& msg) {
  // A button name that matches no kind gives null, and the click then does nothing.
  if (const CardKind* kind = FindCardKindByButton(WideToUtf8(msg.pSender->GetName().GetData())))
    SetInvoiceImage(Utf8ToWide(kind->button), kind->code);
}

void CDiviruWords::SetInvoiceImage(const std::wstring& buttonName, int kind) {
  LOG4CPLUS_INFO(Log(), ">>IN SetInvoiceImage...");
  switch (ChooseCardKind(m_cardKind, kind, m_fileLists.ListSize(kInvoiceOcr) == 0, !m_idle[kInvoiceOcr])) {
    case CardKindChoice::Refused:
      // TipsWnd shows its dialog only while the current mode is running. Its answer isn't needed
      // here, since the refusal already leaves the page and list alone.
      TipsWnd();
      break;
    case CardKindChoice::ShowList:
      m_leftLayout->SelectItem(8);
      SetVisible_ToolBar();
      break;
    case CardKindChoice::ClearAndShowPicturePage:
      ShowCardKindPage(buttonName, kind);
      break;
  }
  LOG4CPLUS_INFO(Log(), ">>OUT SetInvoiceImage...");
}

void CDiviruWords::ShowCardKindPage(const std::wstring& buttonName, int kind) {
  // The list rows and the stored paths are emptied together, so no row of the former kind is left
  // without its path.
  m_listInvoice->RemoveAll();
  m_fileLists.Clear(kInvoiceOcr);
  SetResultBusy(m_invoiceOcrtext, false);
  m_cardKind = kind;
  m_leftLayout->SelectItem(6);
  if (CControlUI* add = Find(L"btn_invoiceocr_showselect")) {
    const std::string button = WideToUtf8(buttonName);
    add->SetAttribute(L"normalimage", KindButtonImage(button, 1).c_str());
    add->SetAttribute(L"hotimage", KindButtonImage(button, 2).c_str());
    add->SetAttribute(L"pushedimage", KindButtonImage(button, 2).c_str());
  }
  SetVisible_ToolBar();
  // SetVisible_ToolBar has just hidden opt_docx. Without this line a docx choice made in another
  // mode would stay selected out of sight.
  if (auto* txt = static_cast<COptionUI*>(Find(L"opt_txt"))) txt->Selected(true, false);
  ShowActiveCardKind();
}

void CDiviruWords::ShowActiveCardKind() {
  // Outside the card mode the active kind is null, so each button gets the plain border, the name
  // is emptied and the row is hidden.
  const CardKind* active = m_ocrMode == kInvoiceOcr ? FindCardKind(m_cardKind) : nullptr;
  CControlUI* activeButton = nullptr;
  for (const CardKind& kind : CardKinds()) {
    CControlUI* button = Find(Utf8ToWide(kind.button).c_str());
    if (!button) continue;
    // Kinds are compared by address, so FindCardKind must return an element of the very table that
    // CardKinds gives.
    const bool isActive = &kind == active;
    if (isActive) activeButton = button;
    button->SetAttribute(L"bordercolor", isActive ? L"#FF2F7CF6" : L"#FFE1E7EF");
    button->SetAttribute(L"bordersize", isActive ? L"2" : L"1");
  }
  if (CControlUI* name = Find(L"text_cardkind")) name->SetText(activeButton ? activeButton->GetText() : L"");
  const int page = m_leftLayout ? m_leftLayout->GetCurSel() : -1;
  if (CControlUI* row = Find(L"HorCardKind")) row->SetVisible(activeButton && (page == 6 || page == 8));
}

void CDiviruWords::StartCardRun() {
  // Taken here, before the thread runs, so that a second click starts no second run.
  m_idle[kInvoiceOcr] = false;
  // The worker gets its own copies of the list and the kind, so clearing the list or choosing
  // another kind doesn't disturb a run. It still uses this window, which must outlive it.
  m_workers.Start([this, pictures = *m_fileLists.ListOfMode(kInvoiceOcr), kind = m_cardKind] {
    m_cardRecognition->ThreadProc_InvoiceOcr(pictures, kind);
    m_idle[kInvoiceOcr] = true;
  });
}
