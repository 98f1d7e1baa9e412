/*
 * Sets up the main window, routes its Windows messages and keeps the result window lying over the
 * picture page. InitWindow looks up the skin's controls for the handlers to use, and a missing
 * required one ends the program there. HandleMessage finds a handler in a static table, and the
 * handler's stop flag decides whether the toolkit gets the message as well. The current mode
 * selects the picture, blocks and text view that handlers work on. Other threads can have work
 * done on the UI thread through RunOnUiThread, which waits for it; the destructor therefore keeps
 * answering sent messages until the workers have finished.
 */
#include "DiviruWords.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ButtonExtUI.h"
#include "FileVersion.h"
#include "MainAboutPic.h"
#include "workflow/SessionTemp.h"
#include "MessageBoxWnd.h"
#include "MwssageWndOver.h"
#include "VerticalLayoutExUI.h"
#include "workflow/DocwrightLauncher.h"
#include "workflow/TempPlaces.h"
#include "OutputNames.h"
#include "Scale.h"
#include "ScrCaptureWnd.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

// The groups of controls the window cannot work without, in the order they are looked up.
const std::vector<std::vector<const wchar_t*>> kRequiredControls = {
    {L"left_layout", L"ctnClient", L"mainwnd", L"toolbar", L"btn_addpath"},
    {L"edit_scale", L"slider_Value", L"edit_outpath"},
    {L"gif_conver", L"btn_startocr", L"showpic_solaocr"},
    {L"btn_solaocr_showselect", L"btn_batchocr_showselect", L"btn_captureocr_showselect"},
    {L"btn_pdf_showselect", L"btn_invoiceocr_showselect"},
    {L"list_BatchocrOrInvoice"},
    {L"list_pdfOcr"},
    {L"ocrtext", L"Batch_ocrtext"},
    {L"list_InvoiceOcr", L"Invoice_ocrtext"},
    {L"HorOut1", L"HorOut2", L"HorOut3", L"opt_Merger"},
    {L"Invoice_VerInit0", L"Invoice_VerInit1", L"Batch_VerInit0", L"Batch_VerInit1"},
};

}  // namespace

// Members are built in the order the header declares them, whatever this list says. The
// recognition objects are given the recogniser, writer, history, usage counts, lock and hosts, so
// those must stay declared ahead of them.
CDiviruWords::CDiviruWords(std::wstring logPath)
    : m_logPath(std::move(logPath)),
      m_history(MainIniPath(GetExeFilePath())),
      m_wordWriter(GetDiviruWordPath(GetExeFilePath())),
      m_pdfRecognition(std::make_unique<CPdfRecognition>(static_cast<IPdfRecognitionHost&>(*this), m_pictureRecognizer, m_wordWriter, m_history, m_usage,
                                                         m_recognitionLock, GetExeFilePath())),
      m_cardRecognition(std::make_unique<CCardRecognition>(m_cardHost, m_pictureRecognizer, m_history, m_usage)),
      m_batchRecognition(std::make_unique<CBatchRecognition>(m_batchHost, m_wordWriter, m_history, m_usage)),
      m_relatedTools(std::make_unique<CRelatedTools>(m_relatedToolsHost)) {}

CDiviruWords::~CDiviruWords() {
  // A worker may be waiting for this thread to handle a message it sent: answer
  // those until every worker has finished, then join them.
  while (!m_workers.AllFinished()) {
    MSG message;
    // PeekMessage delivers messages sent from other threads while it looks at the queue, which is
    // what frees a waiting worker. PM_NOREMOVE leaves posted messages where they are.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(5);
  }
  // Joined here, before any member is destroyed, because the workers use this object's members.
  m_workers.JoinAll();
  // The windows made at start-up for the main window's life go with it: their windows
  // went with the main window's (as owned windows), their objects go now.
  auto release = [](DuiLib::CWindowWnd* made) {
    // Null when start-up stopped early, for example because a required control was missing.
    // IsWindow then keeps a window that already went with its owner from being destroyed twice.
    if (!made) return;
    if (IsWindow(made->GetHWND())) DestroyWindow(made->GetHWND());
    delete made;
  };
  release(m_toast);
  release(m_resultWnd);
}

void CDiviruWords::FinishWordOutputs() { m_wordWriter.Launcher().WaitForPageCommands(10000); }

UINT CDiviruWords::GetClassStyle() const { return CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW; }

// Supplies the two control classes the program adds to the toolkit's own; any other class name
// gets null.
DuiLib::CControlUI* CDiviruWords::CreateControl(const wchar_t* pstrClass) {
  const std::wstring kind = pstrClass;
  if (kind == L"ButtonEx") return new CButtonExtUI;
  if (kind == L"VerticalLayoutEx") return new CVerticalLayoutExUI;
  return nullptr;
}

CControlUI* CDiviruWords::Find(const wchar_t* name) const { return m_pm.FindControl(name); }

// Gives the program's folder, not the path of the executable. The ini, Word and usage file paths
// are built from it.
std::wstring CDiviruWords::GetExeFilePath() {
  LOG4CPLUS_INFO(Log(), ">>IN GetExeFilePath...");
  const std::wstring folder = GetProgramFolder();
  LOG4CPLUS_INFO(Log(), ">>OUT GetExeFilePath... 返回的路径：" << WideToUtf8(folder));
  return folder;
}

std::vector<std::wstring> CDiviruWords::UpdaterArguments(bool onRequest) {
  std::vector<std::wstring> arguments = {L"-o=zrocr", L"-e=ZROCR", L"-c=zrocr"};
  if (onRequest) arguments.push_back(L"-m=1");
  return arguments;
}

void CDiviruWords::StartUpdater(bool onRequest) {
  // Nobody waits for the updater; a missing one is not the user's concern here.
  HANDLE process = StartProcess(ProcessStartRequest(PathJoin(GetProgramFolder(), L"zrupdate"), UpdaterArguments(onRequest)));
  // Closing the handle only gives up this program's hold on the process; the updater runs on.
  if (process) CloseHandle(process);
}

// Needs m_hWnd, so it can run only once the window has been created.
void CDiviruWords::CreateServiceClient() {
  m_serviceClient = new Talk2Svr::CTalk2Svr(m_hWnd, false);
  std::string product = "zrocr";
  m_serviceClient->Init(product);
  m_serviceClient->SetLogPath(m_logPath);
}

// Without a service client there is nobody to ask, and the exit goes ahead. With one, only the
// answer 1 confirms it.
bool CDiviruWords::ConfirmExit() {
  if (!m_serviceClient) return true;
  return m_serviceClient->MessageWndUI(Talk2Svr::ExitProgram, false, nullptr, false) == 1;
}

void CDiviruWords::OnTitlePanel(TNotifyUI& msg) {
  if (!m_serviceClient) return;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  const bool service = msg.pSender->GetName() == L"btn_service";
  const int scale = m_pm.GetDPIObj() ? m_pm.GetDPIObj()->GetScale() : 100;
  // The point is relative to the window's top left corner and measured back from its right edge.
  // For a window 1000 pixels wide at 150%, the service panel gets x = 1000 - 330 = 670 and y = 45
  // * 150 / 100 = 67, the division rounding down.
  const POINT at{(window.right - window.left) - (service ? 220 : 150) * scale / 100, (service ? 45 : 50) * scale / 100};
  m_serviceClient->ShowTitleWndUI(service ? Talk2Svr::ServiceInfo : Talk2Svr::MenuInfo, at, 0);
}

UINT CDiviruWords::ShowModalWnd(DuiLib::WindowImplBase* window, DWORD style, DWORD exStyle, int width, int height) {
  window->Create(m_hWnd, L"", style, exStyle, 0, 0, width, height);
  window->CenterWindow();
  return window->ShowModal();
}

int CDiviruWords::ShowMessageBoxWnd(const std::wstring& title, const std::wstring& text, const std::wstring& editText,
                                    const std::wstring& okCaption, const std::wstring& cancelCaption) {
  // The box can live on the stack, because ShowModalWnd returns only after the modal run has
  // ended.
  CMessageBoxWnd box(title, text, editText, okCaption, cancelCaption);
  return static_cast<int>(ShowModalWnd(&box, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW));
}

void CDiviruWords::InitWindow() {
  // RunOnUiThread compares thread ids with this one, so it is recorded before anything that could
  // start other threads.
  m_uiThread = GetCurrentThreadId();
  m_pm.SetDPI(CDPI::GetMainMonitorDPI());
  // In its place before the service client starts: the windows that client opens from
  // its own threads (the upgrade offer at start-up) are centred on this one.
  CenterWindow();
  m_webreq.LoadWebreq(true);
  SetWindowTextW(m_hWnd, L"VelmoraOCR文字识别");
  SetIcon(106);
  CreateServiceClient();
  // This label is not among the required controls. A skin without it shows no version, and the
  // service client is then not told the version either.
  if (CControlUI* version = Find(L"LVersion")) {
    std::wstring text = GetFileVersionString(PathJoin(GetProgramFolder(), L"ZROCR"));
    version->SetText((L"版本号:" + text).c_str());
    if (m_serviceClient) m_serviceClient->SetVersionInfo(text);
  }
  m_popupMenu = CreatePopupMenu();
  AppendMenuW(m_popupMenu, MF_STRING, ID_MENU_SELECTALL, L"全选");
  AppendMenuW(m_popupMenu, MF_STRING, ID_MENU_COPY, L"复制");
  // The 2x pictures: the menu draws them at its scale, sharp up to 200%. They live as long as the menu.
  for (const auto& [id, picture] : {std::pair{ID_MENU_SELECTALL, L"menu_selectall@200.png"},
                                    std::pair{ID_MENU_COPY, L"menu_copy@200.png"}}) {
    MENUITEMINFOW item;
    item.fMask = MIIM_BITMAP;
    item.hbmpItem = CRenderEngine::LoadBitmapFromResource(picture);
    if (item.hbmpItem) SetMenuItemInfoW(m_popupMenu, id, FALSE, &item);
  }
  if (!FindControls()) {
    // Leaves before the updater, result window and toast are made. m_resultWnd stays null on this
    // path, which is one reason its users test it.
    PostQuitMessage(0);
    return;
  }
  StartUpdater(false);
  m_resultWnd = new COcrTextWnd(this);
  // Created as a popup owned by the main window, so Windows keeps it above that window and
  // destroys it along with it.
  m_resultWnd->Create(m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW);
  m_resultWnd->FollowScale(m_pm.GetDPIObj()->GetScale());
  m_resultWnd->CenterWindow();
  // Starts hidden; UpdateResultWindow shows it once a picture page has a picture.
  m_resultWnd->ShowWindow(false, true);
  CreateCopiedToast();
}

// The path is kept as user data on the picture control itself, so there is no second copy to keep
// in step. Before the control has been found the result is empty and SetPicturePath does nothing.
std::wstring CDiviruWords::GetPicturePath() { return m_showpic ? m_showpic->GetUserData().GetData() : L""; }

void CDiviruWords::SetPicturePath(const std::wstring& path) {
  if (m_showpic) m_showpic->SetUserData(path.c_str());
}

// Hands out a copy of the current mode's blocks. The batch, card and PDF modes get an empty list,
// as does a window with no mode chosen yet.
std::vector<tagScShape> CDiviruWords::GetResultBlocks() {
  if (m_ocrMode == kSolaOcr) return m_singleImageBlocks;
  if (m_ocrMode == kCaptureOcr) return m_captureBlocks;
  return {};
}

void CDiviruWords::ShowZoomPercent(int percent) {
  if (m_slider) m_slider->SetValue(percent);
  if (m_editScale) m_editScale->SetText((std::to_wstring(percent) + L"%").c_str());
}

bool CDiviruWords::PageHasPicture() const {
  if (!IsWindowVisible(m_hWnd) || !m_ctnClient || !m_ctnClient->IsVisible() || !m_leftLayout ||
      m_leftLayout->GetCurSel() != 5)
    return false;
  // The single image and capture modes share page 5 but keep separate paths. A picture held by one
  // must not bring up the result window in the other.
  if (m_ocrMode == kSolaOcr) return !m_singleImagePicturePath.empty();
  if (m_ocrMode == kCaptureOcr) return !m_capturePicturePath.empty();
  return false;
}

// One rule decides, after every change of page, mode, picture or of the main
// window itself: showing and hiding in turn would leave a window manager to map
// a window whose hiding it has not seen yet.
void CDiviruWords::UpdateResultWindow() {
  if (!m_resultWnd || !m_resultWnd->GetHWND()) return;
  const bool wanted = PageHasPicture();
  // Laid out whenever it is wanted, even if already visible, so that it follows each move and size
  // change. The visibility itself is touched only when it differs from what is wanted.
  if (wanted) LayoutResultWnd();
  if (wanted != (IsWindowVisible(m_resultWnd->GetHWND()) != FALSE)) m_resultWnd->ShowWindow(wanted, wanted);
}

// The page area's top and bottom on the screen as the layout has them now (a size
// just changed is laid out first); false while the page area is not laid out.
bool CDiviruWords::PageAreaOnScreen(LONG& top, LONG& bottom) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  CControlUI* root = m_pm.GetRoot();
  if (!root || !m_leftLayout) return false;
  const RECT laid = root->GetPos();
  // A root position that differs from the client area means the last size change has not been laid
  // out yet. Without the forced update the page would be measured at its old size.
  if (!EqualRect(&laid, &client)) m_pm.NeedUpdate();
  m_pm.EnsureLayout();
  RECT page = m_leftLayout->GetPos();
  if (page.bottom <= page.top) return false;
  // Treats the rectangle as its two corner points and converts both from client to screen
  // coordinates.
  MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&page), 2);
  top = page.top;
  bottom = page.bottom;
  return true;
}

void CDiviruWords::LayoutResultWnd() {
  if (!m_resultWnd || !m_resultWnd->GetHWND()) return;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // Estimates to fall back on when the page area is not laid out: 119 units below the window's top
  // and 140 above its bottom. At 100%, a window from 100 to 900 gives a top of 219 and a bottom of
  // 219 + (800 - 259) = 760. PageAreaOnScreen replaces both values on success and leaves both
  // alone on failure.
  LONG pageTop = window.top + ScaledDistance(119);
  LONG pageBottom = pageTop + (window.bottom - window.top - ScaledDistance(259));
  // At a fractional scale the caption, tabs and toolbar each round on their own, and
  // their sum can miss the scaled distances by a pixel: the page area itself is covered,
  // so that no line of the page shows above or below the result window.
  PageAreaOnScreen(pageTop, pageBottom);
  MoveWindow(m_resultWnd->GetHWND(), window.left, pageTop, window.right - window.left, pageBottom - pageTop, FALSE);
  RECT result{};
  GetWindowRect(m_resultWnd->GetHWND(), &result);
  // Puts the 580 by 50 copy bar in the bottom right corner. The subtraction is done in real pixels
  // and the result turned back into 96-DPI units for the position attribute. At 100%, a result
  // window of 1000 by 541 gives "420,491,1000,541".
  const int left = UnscaledDistance((result.right - result.left) - ScaledDistance(580));
  const int top = UnscaledDistance((result.bottom - result.top) - ScaledDistance(50));
  if (CControlUI* copyBar = m_resultWnd->GetPaintManager()->FindControl(L"HorInit3")) {
    copyBar->SetAttribute(L"float", L"true");
    copyBar->SetAttribute(L"pos", (std::to_wstring(left) + L"," + std::to_wstring(top) + L"," +
                                   std::to_wstring(left + 580) + L"," + std::to_wstring(top + 50)).c_str());
  }
  // A new size (maximised, restored, another scale) leaves the picture where the old one had it.
  m_resultWnd->CenterPicture();
}

LRESULT CDiviruWords::OnMoveOrSize(WPARAM, LPARAM, bool&) {
  UpdateResultWindow();
  return 0;
}

// Shown or hidden by anyone (a capture, a restore): the result window follows.
LRESULT CDiviruWords::OnWindowPosChanged(WPARAM, LPARAM lParam, bool&) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  // Plain moves and resizes are left to OnMoveOrSize. The stop flag stays false because the
  // default handling of this message is what raises WM_MOVE and WM_SIZE.
  if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) UpdateResultWindow();
  return 0;
}

// Checks every required name before storing a single pointer, so a failure leaves the control
// members null instead of half filled. The casts further down are unchecked: the skin must declare
// these names with the matching control types.
bool CDiviruWords::FindControls() {
  for (std::size_t group = 0; group < kRequiredControls.size(); ++group) {
    for (const wchar_t* name : kRequiredControls[group]) {
      if (!Find(name)) {
        LOG4CPLUS_ERROR(Log(), "main window skin lacks the control " << WideToUtf8(name));
        return false;
      }
    }
  }
  m_leftLayout = static_cast<CTabLayoutUI*>(Find(L"left_layout"));
  m_ctnClient = Find(L"ctnClient");
  m_mainwnd = Find(L"mainwnd");
  m_toolbar = Find(L"toolbar");
  m_btnAddpath = Find(L"btn_addpath");
  m_editScale = Find(L"edit_scale");
  m_slider = static_cast<CSliderUI*>(Find(L"slider_Value"));
  m_editOutpath = Find(L"edit_outpath");
  // The two picture size buttons are not in the required groups, so these pointers may be null
  // even after a successful lookup.
  m_btnMinpic = Find(L"btn_minpic");
  m_btnMaxpic = Find(L"btn_maxpic");
  m_gifConver = static_cast<CCountdownUI*>(Find(L"gif_conver"));
  m_btnStartocr = Find(L"btn_startocr");
  m_showpic = Find(L"showpic_solaocr");
  m_listBatch = static_cast<CListUI*>(Find(L"list_BatchocrOrInvoice"));
  m_listPdf = static_cast<CListUI*>(Find(L"list_pdfOcr"));
  m_ocrtext = Find(L"ocrtext");
  m_batchOcrtext = Find(L"Batch_ocrtext");
  m_listInvoice = static_cast<CListUI*>(Find(L"list_InvoiceOcr"));
  m_invoiceOcrtext = Find(L"Invoice_ocrtext");
  return true;
}

// Empty, so the object is not deleted when its window goes: the destructor still has workers to
// wait for.
void CDiviruWords::OnFinalMessage(HWND) {}

// ---- Messages ----

const std::map<UINT, CDiviruWords::MessageHandler>& CDiviruWords::MessageTable() {
  static const std::map<UINT, MessageHandler> table = {
      {WM_MOVE, &CDiviruWords::OnMoveOrSize},
      {WM_SIZE, &CDiviruWords::OnMoveOrSize},
      {WM_WINDOWPOSCHANGED, &CDiviruWords::OnWindowPosChanged},
      {WM_CLOSE, &CDiviruWords::OnCloseMessage},
      {WM_NCLBUTTONDBLCLK, &CDiviruWords::OnCaptionDoubleClick},
      {WM_KEYDOWN, &CDiviruWords::OnKeyDownMessage},
      {WM_SYSKEYDOWN, &CDiviruWords::OnSysKeyDown},
      {WM_COMMAND, &CDiviruWords::OnCommandMessage},
      {WM_RBUTTONUP, &CDiviruWords::OnRightButtonUp},
      {WM_DROPFILES, &CDiviruWords::OnDropFiles},
      {WM_PDF_PROGRESS, &CDiviruWords::OnPdfProgress},
      {WM_PDF_PASSWORD, &CDiviruWords::OnPdfPassword},
      {WM_PDF_PAGERANGE, &CDiviruWords::OnPdfPageRange},
      {WM_SHOW_RESULT_TEXT, &CDiviruWords::OnShowResultText},
      {WM_SHOW_INVOICE_RESULT, &CDiviruWords::OnShowInvoiceResult},
      {WM_ADD_FILE, &CDiviruWords::OnAddFile},
      {WM_SHOW_OCR_RESULT, &CDiviruWords::OnShowOcrResult},
      {WM_LIST_FULL, &CDiviruWords::OnListFull},
      {WM_BAD_PICTURE, &CDiviruWords::OnBadPicture},
      {WM_RELATED_TOOL_FAILED, &CDiviruWords::OnRelatedToolFailed},
      {WM_CHECK_CAPTURE_HOTKEY, &CDiviruWords::OnCheckCaptureHotkey},
      {WM_ZOOM_CHANGED, &CDiviruWords::OnZoomChanged},
      {WM_CHECK_UPDATE, &CDiviruWords::OnCheckUpdate},
      {WM_CAPTURE_DONE, &CDiviruWords::OnCaptureDone},
      {WM_RUN_ON_UI_THREAD, &CDiviruWords::OnRunOnUiThread},
      {WM_READ_PDF_PAGES, &CDiviruWords::OnReadPdfPages},
      {WM_SHOW_COPIED_TOAST, &CDiviruWords::OnShowCopiedToast},
      {WM_TIMER, &CDiviruWords::OnTimer},
  };
  return table;
}

LRESULT CDiviruWords::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const auto& table = MessageTable();
  if (auto handler = table.find(uMsg); handler != table.end()) {
    bool stop = false;
    const LRESULT result = (this->*handler->second)(wParam, lParam, stop);
    // A handler's return value counts only when it set stop. Otherwise the value is dropped and
    // the base class handles the message too, so a handler that must suppress the default action
    // has to set the flag.
    if (stop) return result;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CDiviruWords::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The DPI change is acted on here, while bHandled stays FALSE so that the toolkit goes on
  // processing the message.
  if (uMsg == WM_DPICHANGED) OnDpiChanged(wParam, lParam);
  bHandled = FALSE;
  return 0;
}

LRESULT CDiviruWords::OnCloseMessage(WPARAM, LPARAM, bool&) {
  PostQuitMessage(0);
  return 0;
}

LRESULT CDiviruWords::OnCaptionDoubleClick(WPARAM, LPARAM, bool& stop) {
  // Keeps the default action, maximising or restoring on a caption double click, from happening.
  stop = true;
  return 0;
}

LRESULT CDiviruWords::OnKeyDownMessage(WPARAM, LPARAM, bool&) {
  CheckCaptureHotkey();
  return 0;
}

LRESULT CDiviruWords::OnSysKeyDown(WPARAM wParam, LPARAM, bool&) {
  CheckCaptureHotkey();
  // GetKeyState sets the top bit of its signed result while the key is down, so a negative value
  // means Alt is held.
  if (::GetKeyState(VK_MENU) < 0 && wParam == VK_F4) PostQuitMessage(0);
  return 0;
}

LRESULT CDiviruWords::ResponseDefaultKeyEvent(WPARAM wParam) {
  // One key must never end the program in the middle of a run: Escape is
  // swallowed, and the close button and WM_CLOSE stay the ways out.
  return wParam == VK_ESCAPE ? TRUE : FALSE;
}

LRESULT CDiviruWords::OnCommandMessage(WPARAM wParam, LPARAM lParam, bool&) {
  BOOL handled = FALSE;
  return OnMenuCommand(WM_COMMAND, wParam, lParam, handled);
}

LRESULT CDiviruWords::OnMenuCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = TRUE;
  // The PDF mode shares the card mode's text view. The single image and capture modes, and a
  // window with no mode, fall through to m_ocrtext.
  CControlUI* view = m_ocrMode == kBatchOcr ? m_batchOcrtext
                     : (m_ocrMode == kInvoiceOcr || m_ocrMode == kPdfOcr) ? m_invoiceOcrtext
                                                                        : m_ocrtext;
  // GetInterface gives null for a control that is not a rich edit, and the command is then
  // ignored.
  auto* edit = view ? static_cast<CRichEditUI*>(view->GetInterface(L"RichEdit")) : nullptr;
  if (!edit) return 0;
  const UINT command = LOWORD(wParam);
  if (command == ID_MENU_SELECTALL) {
    edit->SetSelAll();
  } else if (command == ID_MENU_COPY) {
    std::wstring text;
    // Makes each line end exactly one CR LF. Every CR becomes the pair and every LF is skipped, so
    // "a\rb" turns into "a\r\nb" while "a\r\nb" comes out unchanged instead of with a doubled LF.
    for (wchar_t c : std::wstring(edit->GetSelText().GetData())) {
      if (c == L'\n') continue;
      if (c == L'\r') text += L"\r\n";
      else text += c;
    }
    // With nothing selected the clipboard keeps its present contents, since it is emptied only
    // after this test.
    if (text.empty()) return 0;
    if (!OpenClipboard(nullptr) || !EmptyClipboard()) {
      std::fputs("打开或清空剪切板出错！\n", stdout);
      CloseClipboard();
      return 0;
    }
    const std::string ansi = WideToAnsi(text);
    // The clipboard requires movable memory, and CF_TEXT a closing zero, hence the extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    if (!block) {
      std::fputs("分配全局内存出错！\n", stdout);
    } else {
      char* bytes = static_cast<char*>(GlobalLock(block));
      std::memcpy(bytes, ansi.c_str(), ansi.size() + 1);
      GlobalUnlock(block);
      // Once this succeeds the system owns the block, so it must be neither freed nor written
      // here. The toast is posted, so it comes up only after the clipboard has been closed.
      if (SetClipboardData(CF_TEXT, block)) ::PostMessageW(m_hWnd, WM_SHOW_COPIED_TOAST, 0, 0);
    }
    CloseClipboard();
  }
  return 0;
}

LRESULT CDiviruWords::OnRightButtonUp(WPARAM, LPARAM, bool&) {
  if (!m_leftLayout) return 0;
  const int page = m_leftLayout->GetCurSel();
  if (page != 5 && page != 7 && page != 8) return 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Two forms of the same point are needed: client coordinates for the hit test against the views,
  // screen coordinates for placing the menu.
  POINT client = cursor;
  ScreenToClient(m_hWnd, &client);
  for (CControlUI* view : {m_ocrtext, m_invoiceOcrtext, m_batchOcrtext}) {
    if (view && view->IsVisible() && PtInRect(&view->GetPos(), client)) {
      // The chosen item comes back to this window as WM_COMMAND and so reaches OnMenuCommand
      // through the message table.
      TrackPopupMenu(m_popupMenu, 0, cursor.x, cursor.y, 0, m_hWnd, nullptr);
      ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
      break;
    }
  }
  return 0;
}

LRESULT CDiviruWords::OnPdfPassword(WPARAM wParam, LPARAM lParam, bool&) {
  // Both parameters are addresses of text owned by the caller, which must keep it alive until this
  // handler has run. If either is missing, no password is stored.
  if (wParam && lParam)
    m_fileLists.SetPdfPassword(reinterpret_cast<const wchar_t*>(wParam), reinterpret_cast<const wchar_t*>(lParam));
  return 0;
}

LRESULT CDiviruWords::OnPdfPageRange(WPARAM wParam, LPARAM lParam, bool&) {
  if (!wParam || !m_listPdf) return 0;
  const wchar_t* range = reinterpret_cast<const wchar_t*>(wParam);
  // A zero lParam applies the range to the row whose dialog is open; any other value applies it to
  // every row of the list.
  if (!lParam) {
    if (CControlUI* button = PdfRowControl(m_pageRangeRow, L"btn_pagerange")) button->SetText(range);
    return 0;
  }
  for (int row = 0; row < m_listPdf->GetCount(); ++row) {
    CControlUI* button = PdfRowControl(row, L"btn_pagerange");
    if (!button) break;
    button->SetText(range);
  }
  return 0;
}

LRESULT CDiviruWords::OnShowResultText(WPARAM, LPARAM, bool&) {
  SetRichEditText();
  return 0;
}

LRESULT CDiviruWords::OnShowInvoiceResult(WPARAM, LPARAM, bool&) {
  SetResultBusy(m_invoiceOcrtext, true);
  ShowResultText(m_invoiceOcrtext, m_cardResultText);
  return 0;
}

LRESULT CDiviruWords::OnAddFile(WPARAM wParam, LPARAM, bool&) {
  // The text behind wParam belongs to the caller and has to stay valid during the call.
  if (wParam) AddChosenFile(reinterpret_cast<const wchar_t*>(wParam));
  return 0;
}

// Only the single image and capture modes use the result window. The shown flag is recorded per
// mode, and the window is placed and made visible before it is told to show the result.
LRESULT CDiviruWords::OnShowOcrResult(WPARAM, LPARAM, bool&) {
  if (m_ocrMode == kSolaOcr) m_singleImageResultShown = true;
  else if (m_ocrMode == kCaptureOcr) m_captureResultShown = true;
  else return 0;
  UpdateResultWindow();
  if (m_resultWnd) m_resultWnd->ShowResult();
  return 0;
}

LRESULT CDiviruWords::OnListFull(WPARAM, LPARAM, bool&) {
  CMwssageWndOver notice;
  ShowModalWnd(&notice, 0x96C80000, WS_EX_WINDOWEDGE);
  return 0;
}

LRESULT CDiviruWords::OnBadPicture(WPARAM wParam, LPARAM lParam, bool&) {
  // wParam names the mode the picture belonged to. If the user has changed modes meanwhile, the
  // result window is left alone and only the message box appears.
  if (static_cast<int>(wParam) == m_ocrMode && m_resultWnd) {
    m_resultWnd->LoadPicture();
    UpdateResultWindow();
    // Recognised but not saved: the text stays on show, to be copied.
    if (!GetResultBlocks().empty()) {
      (m_ocrMode == kSolaOcr ? m_singleImageResultShown : m_captureResultShown) = true;
      m_resultWnd->ShowResult();
    }
  }
  // A caller that passes no cause gets the general request to choose another picture.
  const std::wstring why = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"请重新选择图片!";
  ShowMessageBoxWnd(L"温馨提示!", why, L"", L"知道了", L"");
  return 0;
}

LRESULT CDiviruWords::OnCheckCaptureHotkey(WPARAM, LPARAM, bool&) {
  CheckCaptureHotkey();
  return 0;
}

// Step 8, for example, is shown as (8 + 2) * 10 = 100%. The percentage is always derived from the
// result window's step, so the slider and the edit field agree.
LRESULT CDiviruWords::OnZoomChanged(WPARAM, LPARAM, bool&) {
  // Zoom steps 0 to 15 stand for 20% to 170%.
  if (m_resultWnd) ShowZoomPercent((m_resultWnd->GetZoomStep() + 2) * 10);
  return 0;
}

LRESULT CDiviruWords::OnCheckUpdate(WPARAM, LPARAM, bool&) {
  StartUpdater(true);
  return 0;
}

LRESULT CDiviruWords::OnCaptureDone(WPARAM, LPARAM lParam, bool&) {
  if (!lParam) return 0;
  // Copied at once: the text behind lParam is the sender's, and the capture window is closed
  // before this handler returns.
  const std::wstring path = reinterpret_cast<const wchar_t*>(lParam);
  // Shown as it was hidden: a maximised window comes back maximised.
  ::ShowWindow(m_hWnd, SW_SHOW);
  ShowPicture(path);
  m_capturePicturePath = path;
  // The capture before this one is no longer needed: screen contents are not kept.
  ReplaceHeldFiles(&m_capturePicturePath, {path});
  // Page 5 is the one UpdateResultWindow looks for, so the captured picture gets its result window
  // only with this page selected.
  m_leftLayout->SelectItem(5);
  SetShowPicPos(path);
  // Posted, not sent: the capture window is still inside the call that sent this
  // message, and it deletes itself when it closes.
  CScrCaptureWnd* capture = GetScrCaptureWnd();
  if (capture->GetHWND()) capture->Close(1);
  return 0;
}

// lParam is the address of the caller's function object. It stays valid because RunOnUiThread
// sends the message and does not return until this handler has. The message has no meaning to the
// toolkit, so it stops here.
LRESULT CDiviruWords::OnRunOnUiThread(WPARAM, LPARAM lParam, bool& stop) {
  stop = true;
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  return 0;
}

void CDiviruWords::RunOnUiThread(const std::function<void()>& work) {
  // Run directly when already on the UI thread. From another thread the send blocks until the work
  // is done, so the work may refer to the caller's local variables, but the caller must not hold a
  // lock that the work or the UI thread needs.
  if (GetCurrentThreadId() == m_uiThread) {
    work();
    return;
  }
  ::SendMessageW(m_hWnd, WM_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&work));
}

void CDiviruWords::ExitProgram() {
  RECT window{};
  // The window's rectangle is read and written to the main ini file while the window still exists.
  GetWindowRect(m_hWnd, &window);
  WriteIniFile(MainIniPath(GetExeFilePath()), window);
  CloseWnd_TongJi(
      m_usage,
      [this](std::string& usageList) {
        // Without a service client the usage list is not passed on, and the exit carries on
        // regardless.
        if (m_serviceClient) m_serviceClient->TongjiFunc(usageList, false);
      },
      GetMD5_SaveFilePath(GetExeFilePath()));
  // Only ends the message loop. Workers still running are waited for later, in the destructor.
  PostQuitMessage(0);
}
