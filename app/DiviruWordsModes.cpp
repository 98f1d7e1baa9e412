// What the user's clicks do: the mode switch, the pages, the output options and
// the result views.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cmath>
#include <ctime>

#include "DiviruWords.h"
#include "HistoryWnd.h"
#include "MainAboutPic.h"
#include "workflow/SessionTemp.h"
#include "OutputNames.h"
#include "ScrCaptureWnd.h"
#include "common/PictureBounds.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

// The position in this array and in kHomeTiles is the mode number that ShowModeBody and
// SelectOption take. Reordering one of them would open the wrong mode.
const wchar_t* const kModeOptions[] = {L"opt_solaocr", L"opt_batchocr", L"opt_captureocr", L"opt_invoiceocr",
                                       L"opt_pdfocr"};
const wchar_t* const kHomeTiles[] = {L"btn_solaocr", L"btn_batchocr", L"btn_captureocr", L"btn_invoiceocr",
                                     L"btn_pdfocr"};

// The reference to an array of five makes a table of another length fail to compile. An unknown
// name gives -1, which ShowModeBody ignores.
int IndexOf(const wchar_t* const (&names)[5], const CDuiString& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

void SetVisible(CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

}  // namespace

// GetInterface gives null for a control that isn't an option, so a missing control and one of
// another type both count as not selected.
bool IsSelectedOption(CControlUI* control) {
  auto* option = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
  return option && option->IsSelected();
}

// The table is built at the first call and shared from then on. Where several names lead to one
// handler, the handler tells them apart by the sender's name, so a renamed control must be changed
// here and in the handler.
const DuiLib::ClickTable<CDiviruWords>& CDiviruWords::ClickHandlers() {
  static const DuiLib::ClickTable<CDiviruWords> table = {
      {L"btn_close", &CDiviruWords::OnCloseButton},
      {L"btn_service", &CDiviruWords::OnTitlePanel},
      {L"btn_menu", &CDiviruWords::OnTitlePanel},
      {L"btn_mincopy", &CDiviruWords::OnWindowButton},
      {L"maxbtn", &CDiviruWords::OnWindowButton},
      {L"restorebtn", &CDiviruWords::OnWindowButton},
      {L"btn_solaocr", &CDiviruWords::OnHomeTile},
      {L"btn_batchocr", &CDiviruWords::OnHomeTile},
      {L"btn_captureocr", &CDiviruWords::OnHomeTile},
      {L"btn_invoiceocr", &CDiviruWords::OnHomeTile},
      {L"btn_pdfocr", &CDiviruWords::OnHomeTile},
      {L"opt_solaocr", &CDiviruWords::OnModeOption},
      {L"opt_batchocr", &CDiviruWords::OnModeOption},
      {L"opt_captureocr", &CDiviruWords::OnModeOption},
      {L"opt_invoiceocr", &CDiviruWords::OnModeOption},
      {L"opt_pdfocr", &CDiviruWords::OnModeOption},
      {L"backmainwnd", &CDiviruWords::OnBackToHome},
      {L"btn_addfile", &CDiviruWords::OnAddFiles},
      {L"btn_solaocr_showselect", &CDiviruWords::OnAddFiles},
      {L"btn_batchocr_showselect", &CDiviruWords::OnAddFiles},
      {L"btn_invoiceocr_showselect", &CDiviruWords::OnAddFiles},
      {L"btn_pdf_showselect", &CDiviruWords::OnAddFiles},
      {L"btn_pagerange", &CDiviruWords::OnPageRangeButton},
      {L"btn_openfile", &CDiviruWords::OnRowOpenButton},
      {L"btn_openpath", &CDiviruWords::OnRowOpenButton},
      {L"btn_movefile", &CDiviruWords::OnRowRemoveButton},
      {L"btn_addpath", &CDiviruWords::OnAddFolder},
      {L"btn_outpath", &CDiviruWords::OnOutputFolder},
      {L"btn_captureocr_showselect", &CDiviruWords::OnCaptureButton},
      {L"btn_cleanlist", &CDiviruWords::OnCleanList},
      {L"btn_history", &CDiviruWords::OnHistory},
      {L"btn_startocr", &CDiviruWords::OnStart},
      {L"btn_maxpic", &CDiviruWords::OnZoomButton},
      {L"btn_minpic", &CDiviruWords::OnZoomButton},
      {L"btnrelate", &CDiviruWords::OnRelatedTool},
      {L"btnrelate_pic", &CDiviruWords::OnRelatedTool},
      {L"btn_newpath", &CDiviruWords::OnPlaceOption},
      {L"btn_oldpath", &CDiviruWords::OnPlaceOption},
      {L"opt_docx", &CDiviruWords::OnTypeOption},
      {L"opt_doc", &CDiviruWords::OnTypeOption},
      {L"opt_txt", &CDiviruWords::OnTypeOption},
      {L"btn_idcardfront", &CDiviruWords::OnCardKindButton},
      {L"btn_idcardback", &CDiviruWords::OnCardKindButton},
      {L"btn_bankcard", &CDiviruWords::OnCardKindButton},
      {L"btn_business", &CDiviruWords::OnCardKindButton},
      {L"btn_driving", &CDiviruWords::OnCardKindButton},
      {L"btn_vehicle", &CDiviruWords::OnCardKindButton},
      {L"btn_ticket", &CDiviruWords::OnCardKindButton},
      {L"btn_taxi", &CDiviruWords::OnCardKindButton},
      {L"btn_vatinvoice", &CDiviruWords::OnCardKindButton},
      {L"btn_invoice", &CDiviruWords::OnCardKindButton},
  };
  return table;
}

void CDiviruWords::OnClick(TNotifyUI& msg) { DispatchClick(ClickHandlers(), *this, msg); }

void CDiviruWords::Notify(TNotifyUI& msg) {
  if (msg.sType == L"valuechanged" && msg.pSender == m_slider) {
    const int value = m_slider->GetValue();
    if (value < 20 || value > 170) return;
    // Zoom steps are 0.2 to 1.7; a value between two steps goes up to the next.
    const int step = std::min(15, std::max(0, (value - 20 + 9) / 10));
    // The result window takes the step number, while the label shows the percentage. A slider
    // value of 25 gives (25 - 20 + 9) / 10 = step 1 and the label 30%; 20 gives step 0 and 20%,
    // 170 gives step 15 and 170%.
    if (m_resultWnd && m_resultWnd->GetHWND()) m_resultWnd->SendMessage(WM_OCR_SET_ZOOM, step, 0);
    m_editScale->SetText((std::to_wstring((step + 2) * 10) + L"%").c_str());
  } else if (msg.sType == L"tabselect" && msg.pSender == m_leftLayout) {
    // Both depend on the page shown: the kind row, for one, is visible on pages 6 and 8 alone, so
    // a page change has to refresh them.
    UpdateResultWindow();
    ShowActiveCardKind();
  } else if (msg.sType == L"itemselect" && (msg.pSender == m_listBatch || msg.pSender == m_listInvoice)) {
    OnListItemSelect(msg);
  } else if (msg.sType == L"unselected" && msg.pSender && msg.pSender->GetParent()) {
    // The underline is looked up under the sender's parent, because each option has its own
    // control of the same name beside it.
    if (CControlUI* underline = m_pm.FindSubControlByName(msg.pSender->GetParent(), L"xxx"))
      underline->SetVisible(false);
  }
  // The base class gets the handled notices too; a slider value outside 20 to 170 is the one case
  // that returns before this.
  WindowImplBase::Notify(msg);
}

void CDiviruWords::OnCloseButton(TNotifyUI&) {
  if (ConfirmExit()) ExitProgram();
}

void CDiviruWords::OnWindowButton(TNotifyUI& msg) {
  const CDuiString name = msg.pSender->GetName();
  const WPARAM command = name == L"btn_mincopy" ? SC_MINIMIZE : name == L"maxbtn" ? SC_MAXIMIZE : SC_RESTORE;
  ::SendMessageW(m_hWnd, WM_SYSCOMMAND, command, 0);
}

void CDiviruWords::OnHomeTile(TNotifyUI& msg) {
  m_mainwnd->SetVisible(false);
  m_ctnClient->SetVisible(true);
  ShowModeBody(IndexOf(kHomeTiles, msg.pSender->GetName()));
}

void CDiviruWords::OnModeOption(TNotifyUI& msg) {
  const int mode = IndexOf(kModeOptions, msg.pSender->GetName());
  // The card tab clicked again in the card mode goes back to the kinds, as 返回 does.
  if (mode == kInvoiceOcr && m_ocrMode == kInvoiceOcr) {
    // The page changes first, because SelectOption ends in ShowActiveCardKind, which reads the
    // current page to decide whether the kind row shows. The picture list is kept.
    m_leftLayout->SelectItem(3);
    SelectOption(kInvoiceOcr);
    return;
  }
  ShowModeBody(mode);
}

// Going back has two levels in the card mode: from a kind's add page (6) or its list (8) to the
// kinds on page 3, and from there to the home page. The other modes go straight home.
void CDiviruWords::OnBackToHome(TNotifyUI&) {
  const int page = m_leftLayout->GetCurSel();
  if (m_ocrMode == kInvoiceOcr && (page == 8 || page == 6)) {
    m_leftLayout->SelectItem(3);
    SelectOption(kInvoiceOcr);
    return;
  }
  m_ctnClient->SetVisible(false);
  m_mainwnd->SetVisible(true);
  UpdateResultWindow();
}

// Opens a mode where the user left it. Each mode has an empty page, 0 to 4 in mode order, and a
// filled one: 5 for the single picture and the capture, 7 for the batch, 8 for cards, 9 for PDF.
// With two PDFs listed, page 9 opens; with none, page 4.
void CDiviruWords::ShowModeBody(int mode) {
  if (mode < 0 || mode > 4) return;
  SelectOption(mode);
  // Each mode has its own idle flag, so the animation follows the mode being opened and not a run
  // still going on in another.
  ShowGifPic(!m_idle[mode]);
  switch (mode) {
    case kSolaOcr:
    case kCaptureOcr: {
      // Both modes show their picture on page 5, so each keeps its own path and the page is filled
      // again at every switch.
      const std::wstring& path = mode == kSolaOcr ? m_singleImagePicturePath : m_capturePicturePath;
      if (path.empty()) {
        m_leftLayout->SelectItem(mode);
      } else {
        ShowPicture(path);
        m_leftLayout->SelectItem(5);
        SetShowPicPos(path);
        // The boxes of the mode's last recognition come back with its picture.
        if (m_resultWnd) m_resultWnd->ShowResult();
      }
      break;
    }
    case kBatchOcr:
      if (m_fileLists.ListSize(kBatchOcr) > 0) {
        m_leftLayout->SelectItem(7);
      } else {
        SetResultBusy(m_batchOcrtext, false);
        m_leftLayout->SelectItem(1);
      }
      break;
    case kInvoiceOcr:
      if (m_fileLists.ListSize(kInvoiceOcr) > 0) {
        m_leftLayout->SelectItem(8);
        // SelectOption has just hidden the toolbar for the card mode. The list page needs it back,
        // without the controls that cards don't use.
        SetVisible_ToolBar();
      } else {
        SetResultBusy(m_invoiceOcrtext, false);
        m_leftLayout->SelectItem(3);
      }
      break;
    case kPdfOcr:
      m_leftLayout->SelectItem(m_fileLists.ListSize(kPdfOcr) == 0 ? 4 : 9);
      break;
  }
}

// Sets the controls around the page for a mode but doesn't choose the page; callers do that
// themselves. A number outside 0 to 4 leaves the mode as it was and merely refreshes the result
// window.
void CDiviruWords::SelectOption(int mode) {
  LOG4CPLUS_INFO(Log(), ">>IN SelectOption...");
  // A picture still being prepared belongs to the page that is left.
  m_picturePreparer->Forget();
  if (mode < 0 || mode > 4) {
    UpdateResultWindow();
    return;
  }
  // With its events on, the option that loses the selection says "unselected" and its underline goes.
  if (auto* option = static_cast<COptionUI*>(Find(kModeOptions[mode]))) option->Selected(true, true);
  static const wchar_t* const kShowSelect[] = {L"btn_solaocr_showselect", L"btn_batchocr_showselect",
                                               L"btn_captureocr_showselect", nullptr, L"btn_pdf_showselect"};
  // The card mode has a null entry, and Find must not be called with it.
  if (kShowSelect[mode]) SetVisible(Find(kShowSelect[mode]), true);
  m_btnAddpath->SetVisible(mode == kBatchOcr || mode == kInvoiceOcr || mode == kPdfOcr);
  if (mode == kInvoiceOcr) {
    m_toolbar->SetVisible(false);
  } else {
    m_toolbar->SetVisible(true);
    SetSliderVisible(false);
    SetVisible(Find(L"opt_docx"), true);
    SetVisible(Find(L"HorOut1"), mode == kBatchOcr);
    // The batch keeps the type and place rows beside its merge option: its
    // outputs too are txt, doc or docx, beside the pictures or in a chosen folder.
    SetVisible(Find(L"HorOut2"), true);
    SetVisible(Find(L"HorOut3"), true);
  }
  // The mode is stored before the two refreshes below, since ShowActiveCardKind marks a kind only
  // when this is kInvoiceOcr.
  m_ocrMode = mode;
  // Each mode remembers its own output folder, so the edit box is filled again at every switch.
  m_editOutpath->SetText(m_outputFolders[mode].c_str());
  UpdateResultWindow();
  ShowActiveCardKind();
  LOG4CPLUS_INFO(Log(), ">>OUT SelectOption...");
}

void CDiviruWords::SetSliderVisible(bool visible) {
  LOG4CPLUS_INFO(Log(), ">>IN SetSliderVisible...");
  // The cast gives the braced list a single element type; with pointers of different types the
  // loop wouldn't compile.
  for (CControlUI* control : {static_cast<CControlUI*>(m_slider), m_editScale, m_btnMaxpic, m_btnMinpic})
    SetVisible(control, visible);
  LOG4CPLUS_INFO(Log(), ">>OUT SetSliderVisible...");
}

void CDiviruWords::SetVisible_ToolBar() {
  LOG4CPLUS_INFO(Log(), ">>IN SetVisible_ToolBar...");
  SetSliderVisible(false);
  m_btnAddpath->SetVisible(true);
  m_toolbar->SetVisible(true);
  // SelectOption shows the docx option again for every mode but cards, so hiding it here doesn't
  // outlast the card mode.
  SetVisible(Find(L"opt_docx"), false);
  SetVisible(Find(L"HorOutBjOrPb"), false);
  // Cards are never merged: a merge option left on show from the batch would do nothing.
  SetVisible(Find(L"HorOut1"), false);
  LOG4CPLUS_INFO(Log(), ">>OUT SetVisible_ToolBar...");
}

void CDiviruWords::ShowGifPic(bool busy) {
  LOG4CPLUS_INFO(Log(), ">>IN ShowGifPic...");
  if (busy) m_gifConver->Start();
  else m_gifConver->Stop();
  // The output folder can't be edited or chosen while the mode runs, and the start button gives
  // its place to the animation.
  m_editOutpath->SetEnabled(!busy);
  if (CControlUI* button = Find(L"btn_outpath")) button->SetEnabled(!busy);
  m_gifConver->SetVisible(busy);
  m_btnStartocr->SetVisible(!busy);
  LOG4CPLUS_INFO(Log(), ">>OUT ShowGifPic...");
}

// With result false the view is emptied and shows the waiting picture at a fixed height. With true
// only that picture is removed: the old text and height stay until the caller follows with
// ShowResultText.
void CDiviruWords::SetResultBusy(CControlUI* view, bool result) {
  view->SetVisible(true);
  if (result) {
    view->SetAttribute(L"bkimage", L"");
  } else {
    view->SetText(L"");
    view->SetAttribute(L"bkimage", L"file='ocring.png' dest='110,70,282,216'");
    view->SetAttribute(L"height", L"250");
  }
  // The batch and card pages each have two boxes of which exactly one is visible, for waiting or
  // for a result. The view of the single picture and the capture has no such pair.
  if (view == m_batchOcrtext) {
    SetVisible(Find(L"Batch_VerInit1"), result);
    SetVisible(Find(L"Batch_VerInit0"), !result);
  } else if (view == m_invoiceOcrtext) {
    SetVisible(Find(L"Invoice_VerInit1"), result);
    SetVisible(Find(L"Invoice_VerInit0"), !result);
  }
}

void CDiviruWords::ShowResultText(CControlUI* view, const std::wstring& text) {
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // The view gets the window's height less 340, but never a negative one: a window 900 high gives
  // 560, and one 300 high gives 0.
  view->SetAttribute(L"height", std::to_wstring(std::max(0L, static_cast<long>(window.bottom - window.top) - 340)).c_str());
  view->SetText(text.c_str());
}

// The text goes to the mode that produced it, named by m_resultTextTarget, because the user may
// have switched modes meanwhile. A card or PDF target changes nothing here.
void CDiviruWords::SetRichEditText() {
  LOG4CPLUS_INFO(Log(), ">>IN SetRichEditText...");
  const std::wstring& text = m_workingText;
  if (m_resultTextTarget == kBatchOcr) {
    SetResultBusy(m_batchOcrtext, true);
    m_batchText = text;
    ShowResultText(m_batchOcrtext, text);
  } else if (m_resultTextTarget == kSolaOcr || m_resultTextTarget == kCaptureOcr) {
    (m_resultTextTarget == kSolaOcr ? m_singleImageResultText : m_captureResultText) = text;
    // The single picture and the capture share one text view. A result for the one not on screen
    // is stored but not shown, or it would overwrite the other's text.
    if (m_ocrMode == m_resultTextTarget) {
      SetResultBusy(m_ocrtext, true);
      ShowResultText(m_ocrtext, text);
    }
  }
  LOG4CPLUS_INFO(Log(), ">>OUT SetRichEditText...");
}

int CDiviruWords::GetFileSave_To_Type() {
  LOG4CPLUS_INFO(Log(), ">>IN GetFileSave_To_Type...");
  // The PDF run asks from its worker thread; the options live on the UI thread.
  int type = 0;
  // The lambda writes to the local variable by reference, and the next line reads it, so
  // RunOnUiThread must not return before the lambda has run.
  RunOnUiThread([&] {
    if (IsSelectedOption(Find(L"opt_txt"))) type = OUT_TXT;
    else if (IsSelectedOption(Find(L"opt_doc"))) type = OUT_DOC;
    else if (IsSelectedOption(Find(L"opt_docx"))) type = OUT_DOCX;
  });
  // Zero stands for no selected option, so none of the OUT_ values may be zero.
  if (type != 0) return type;
  // The exit line comes only on the last road, when no type option is selected.
  LOG4CPLUS_INFO(Log(), ">>OUT GetFileSave_To_Type...");
  return OUT_TXT;
}

void CDiviruWords::GetFileSave_To_Path() {
  LOG4CPLUS_INFO(Log(), ">>IN GetFileSave_To_Path...");
  // The sources' own folder is the fallback: it is taken also when the option isn't found.
  m_outputPlace = IsSelectedOption(Find(L"btn_newpath")) ? SAVE_TO_CUSTOM_DIR : SAVE_TO_SOURCE_DIR;
  // If neither layout option is selected, m_keepLayout keeps its former value.
  if (IsSelectedOption(Find(L"btn_bj"))) m_keepLayout = false;
  if (IsSelectedOption(Find(L"btn_pb"))) m_keepLayout = true;
  LOG4CPLUS_INFO(Log(), ">>OUT GetFileSave_To_Path...");
}

// The range tests come first so that m_idle is never read out of bounds. A mode outside 0 to 4
// counts as idle.
bool CDiviruWords::IsModeIdle(int mode) const { return mode < 0 || mode > 4 || m_idle[mode]; }

// Returns true when the current mode is idle. Otherwise it shows a modal dialog and returns false
// once that is closed, and callers that would change the list give up. Runs of other modes don't
// count.
bool CDiviruWords::TipsWnd() {
  LOG4CPLUS_INFO(Log(), ">>IN TipsWnd...");
  if (!IsModeIdle(m_ocrMode)) {
    CMainAboutPic tip;
    ShowModalWnd(&tip, 0x96C80000, WS_EX_WINDOWEDGE);
    return false;
  }
  LOG4CPLUS_INFO(Log(), ">>OUT TipsWnd...");
  return true;
}

// The Alt key is read from the thread's key state, not followed by this window:
// its press may have gone to the result window and its release to the capture
// window, and a flag of this window's own would miss the one or keep the other.
void CDiviruWords::CheckCaptureHotkey() {
  // GetKeyState sets the top bit of a signed short while a key is down, so a pressed key reads as
  // negative. A value of 1 means toggled but released, and passes the >= 0 test as not pressed.
  if (m_ocrMode != kCaptureOcr || ::GetKeyState(VK_MENU) >= 0 || ::GetKeyState('F') >= 0) return;
  // The result window goes with the main window (UpdateResultWindow).
  ShowWindow(false, true);
  OpenCaptureWindow();
}

void CDiviruWords::OnCaptureButton(TNotifyUI&) {
  ShowWindow(false, true);
  // The snapshot must not catch the main window on its way out.
  ::Sleep(300);
  OpenCaptureWindow();
}

void CDiviruWords::OpenCaptureWindow() {
  OpenScrCapture(m_hWnd);
}

void CDiviruWords::OnPlaceOption(TNotifyUI& msg) {
  // DuiLib sends an option's click before it changes the selection. Selected here therefore means
  // that it was already on, and the rows are right as they are.
  if (IsSelectedOption(msg.pSender)) return;
  const bool custom = msg.pSender->GetName() == L"btn_newpath";
  SetVisible(m_editOutpath, custom);
  SetVisible(Find(L"btn_outpath"), custom);
}

void CDiviruWords::OnTypeOption(TNotifyUI& msg) {
  if (IsSelectedOption(msg.pSender)) return;
  // The layout choice applies to doc and docx; plain text has no layout to keep.
  SetVisible(Find(L"HorOutBjOrPb"), msg.pSender->GetName() != L"opt_txt");
}

// Returns true if the picture was refused, after the user has been told why. An empty reason means
// that the size is accepted.
bool CDiviruWords::RefusedForItsSize(const std::wstring& picture) {
  // Said at once, before the picture is shown or listed, and nothing of it decoded.
  const std::wstring tooLarge = picture_bounds::TooLargeReason(WideToUtf8(picture));
  if (tooLarge.empty()) return false;
  ShowMessageBoxWnd(L"温馨提示!", tooLarge + L"，请重新选择图片！", L"", L"知道了", L"");
  return true;
}

void CDiviruWords::AddChosenFile(const std::wstring& path) {
  // The size limit is for pictures, so PDF files skip it. A refused picture leaves the page and
  // the list unchanged.
  if (m_ocrMode != kPdfOcr && RefusedForItsSize(path)) return;
  switch (m_ocrMode) {
    case kSolaOcr:
    case kCaptureOcr:
      ShowPicture(path);
      m_leftLayout->SelectItem(5);
      SetShowPicPos(path);
      break;
    case kBatchOcr:
    case kInvoiceOcr:
    case kPdfOcr:
      AddFileNameToVec(path);
      break;
  }
}

void CDiviruWords::OnAddFiles(TNotifyUI&) {
  if (!TipsWnd()) return;
  // The dialog takes what the buffer holds as the initial file name, so it must start out zeroed.
  // The folder and all chosen names share its MAX_PATH * 8 = 2080 characters.
  std::vector<wchar_t> buffer(MAX_PATH * 8, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = m_ocrMode == kPdfOcr ? L"所有文件\0*.pdf\0\0" : L"所有文件\0*.bmp;*.png;*.jpg;*.jpeg\0\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrTitle = L"请选择一个文件";
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&dialog)) return;
  // With several files the buffer holds the folder, a null, then each name with its null, and an
  // empty name at the end. With one file it holds a plain path. In both, nFileOffset points at the
  // first name, so one less is the folder's length: for D:\pics and a.png the offset is 8 and the
  // folder has 7 characters.
  std::wstring folder(buffer.data(), dialog.nFileOffset > 0 ? dialog.nFileOffset - 1 : 0);
  for (const wchar_t* name = buffer.data() + dialog.nFileOffset; *name; name += wcslen(name) + 1) {
    AddChosenFile(PathJoin(folder, name));
    // These modes hold one picture, so the first name is used and the rest are ignored, even if
    // that first one was refused for its size.
    if (m_ocrMode == kSolaOcr || m_ocrMode == kCaptureOcr) break;
    // One reader per chosen file; they take the PDF list lock in turn.
    if (m_ocrMode == kPdfOcr) StartPdfPageCountReader();
  }
}

void CDiviruWords::OnCleanList(TNotifyUI&) {
  if (!TipsWnd()) return;
  const int page = m_leftLayout->GetCurSel();
  switch (m_ocrMode) {
    case kSolaOcr:
    case kCaptureOcr:
      // The lists and pictures are cleared only from the mode's filled page; on another page there
      // is nothing on show to clear.
      if (page == 5) {
        SetResultBusy(m_ocrtext, false);
        // For these two modes the mode number is also the number of the empty page, 0 or 2.
        m_leftLayout->SelectItem(m_ocrMode);
        SelectOption(m_ocrMode);
        (m_ocrMode == kSolaOcr ? m_singleImagePicturePath : m_capturePicturePath).clear();
      }
      (m_ocrMode == kSolaOcr ? m_singleImageResultShown : m_captureResultShown) = false;
      UpdateResultWindow();
      break;
    case kBatchOcr:
      if (page == 7) {
        SetResultBusy(m_batchOcrtext, false);
        m_fileLists.Clear(kBatchOcr);
        m_listBatch->RemoveAll();
        m_leftLayout->SelectItem(1);
        SelectOption(kBatchOcr);
      }
      break;
    case kInvoiceOcr:
      if (page == 8) {
        SetResultBusy(m_invoiceOcrtext, false);
        m_fileLists.Clear(kInvoiceOcr);
        m_listInvoice->RemoveAll();
        // Back to the add page of the chosen kind, not to the kinds on page 3, so the next
        // pictures are added under the same kind.
        m_leftLayout->SelectItem(6);
        SelectOption(kInvoiceOcr);
        // SelectOption hides the toolbar in the card mode, so this has to come after it.
        m_toolbar->SetVisible(true);
      }
      break;
    case kPdfOcr:
      if (page == 9) {
        m_fileLists.Clear(kPdfOcr);
        m_listPdf->RemoveAll();
        m_leftLayout->SelectItem(4);
        SelectOption(kPdfOcr);
      }
      break;
  }
}

void CDiviruWords::OnHistory(TNotifyUI&) {
  if (!TipsWnd()) return;
  CHistoryWnd history(m_ocrMode, MainIniPath(GetExeFilePath()));
  ShowModalWnd(&history, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
}

void CDiviruWords::OnStart(TNotifyUI&) {
  // The output place and layout are read from the options into members here, before a worker
  // starts.
  GetFileSave_To_Path();
  const int page = m_leftLayout->GetCurSel();
  // Indexed by mode, this is the page that shows when the mode has something to recognise. Any
  // other page leads to the message asking for files.
  static const int kListPage[] = {5, 7, 5, 8, 9};
  if (m_ocrMode >= 0 && m_ocrMode <= 4 && page == kListPage[m_ocrMode]) {
    // Until the chosen picture is shown, its working copy, which the recognition reads,
    // is not made yet: the click is carried out once it is.
    if (page == 5 && PicturePending()) {
      // The request number ties the waiting click to the picture being prepared now.
      m_startWhenShown = m_pictureRequest;
      return;
    }
    // While the mode is still running, a further click does nothing; the folder check is then
    // skipped too.
    if (m_idle[m_ocrMode] && !CustomFolderMissing()) StartWorker(m_ocrMode);
    return;
  }
  ShowMessageBoxWnd(L"警告!", L"请添加文件后再操作!", L"", L"取消", L"确定");
}
