#include "OcrTextWnd.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <vector>

#include "OcrPictureGeometry.h"
#include "platform/win32.h"
#include "workflow/SessionTemp.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kBlack = 0xFF000000;
constexpr int kPanelWidth = 580;
constexpr int kCopyBarHeight = 50;
constexpr int kPanMargin = 50;
// Rows listed at most, and characters in them: each row is a control whose text is laid
// out in full to fit its height, and a reply of 270,000 blocks would take the window for a
// minute, 1,000 blocks of a thousand characters each for five seconds. Blocks past either
// bound are still boxed on the picture, and copied.
constexpr size_t kLargestRowCount = 2000;
constexpr size_t kLargestListedCharacters = 100000;

int NumberOf(DuiLib::CControlUI* control) {
  return control ? static_cast<int>(std::wcstol(control->GetUserData().GetData(), nullptr, 10)) : 0;
}

}  // namespace

bool CopyTextToClipboard(const std::wstring& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  bool placed = false;
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* memory = ::GlobalLock(block)) {
      std::memcpy(memory, text.c_str(), bytes);
      ::GlobalUnlock(block);
      placed = ::SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!placed) ::GlobalFree(block);
  }
  ::CloseClipboard();
  return placed;
}

COcrTextWnd::COcrTextWnd(IOcrTextHost* host) : m_host(host) {}

DuiLib::CControlUI* COcrTextWnd::CreateControl(const wchar_t* className) {
  if (std::wcscmp(className, L"CButtonUser") == 0) return new CButtonUser;
  return nullptr;
}

void COcrTextWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  DuiLib::CControlUI* picture = m_pm.FindControl(L"showpic");
  m_picture = picture && std::wcscmp(picture->GetClass(), L"ButtonUserUI") == 0 ? static_cast<CButtonUser*>(picture)
                                                                               : nullptr;
  if (!m_picture) {
    ::PostQuitMessage(0);
    return;
  }
  m_picture->messageWindow = m_hWnd;
  // The window lies over the main window's picture page, which takes dropped
  // pictures: a drop on the shown picture is the page's.
  ::DragAcceptFiles(m_hWnd, TRUE);
  DuiLib::CControlUI* list = m_pm.FindControl(L"HorShowPicLayout");
  m_list = list ? static_cast<DuiLib::CListUI*>(list->GetInterface(L"List")) : nullptr;
  m_placeholder = m_pm.FindControl(L"VerInit0");
  m_listPanel = m_pm.FindControl(L"VerInit1");
  m_copyBar = m_pm.FindControl(L"HorInit3");
  m_copyButton = m_pm.FindControl(L"btn_copy");
}

int COcrTextWnd::AreaWidth() {
  RECT rc{};
  ::GetWindowRect(m_hWnd, &rc);
  return rc.right - rc.left - m_pm.GetDPIObj()->Scale(kPanelWidth);
}

int COcrTextWnd::WindowHeight() {
  RECT rc{};
  ::GetWindowRect(m_hWnd, &rc);
  return rc.bottom - rc.top;
}

void COcrTextWnd::PlacePicture(bool keepAsHome) {
  if (!m_picture) return;
  double factor = ZoomFactor(m_zoomStep);
  RECT rc = CenteredPictureRect(ShownLength(m_pictureWidth, factor), ShownLength(m_pictureHeight, factor),
                                AreaWidth(), WindowHeight());
  m_picture->SetFloat(true);
  m_picture->SetPos(rc);
  m_picture->Invalidate();
  if (keepAsHome) m_picture->homeRect = rc;
}

void COcrTextWnd::ApplyZoomStep(int step) {
  m_zoomStep = std::clamp(step, 0, kZoomStepCount - 1);
  if (m_picture) m_picture->SetZoom(ZoomFactor(m_zoomStep));
  PlacePicture(false);
}

void COcrTextWnd::LoadPicture() {
  ClearPicture();
  if (m_host) ShowPreparedPicture(PreparePicture(m_host->GetPicturePath()), nullptr);
}

void COcrTextWnd::ClearPicture() {
  if (m_placeholder) m_placeholder->SetVisible(true);
  if (m_listPanel) m_listPanel->SetVisible(false);
  if (m_copyBar) m_copyBar->SetVisible(false);
  m_zoomStep = m_pictureWidth = m_pictureHeight = 0;
  m_hoveredEdit = m_selectedEdit = nullptr;
  m_selectedNumber = 0;
  if (!m_picture || !m_host) return;
  m_picture->blocks.clear();
  m_picture->selected = false;
  m_picture->selectedNumber = -1;
  m_picture->label.Empty();
  // Until the new picture is known to be readable the window shows none: an
  // unreadable one must not leave the previous picture on show. Its decoded image
  // goes with it (a 9000 x 8000 picture holds 288 MB).
  const DuiLib::CDuiString before = m_picture->GetBkImage();
  m_picture->SetAttribute(L"bkimage", L"");
  if (!before.IsEmpty()) m_pm.RemoveImage(before);
  m_picture->SetPos(RECT{0, 0, 0, 0});
  m_picture->Invalidate();
  if (m_list) m_list->RemoveAll();
  m_listedBlocks = 0;
}

COcrTextWnd::PreparedPicture COcrTextWnd::PreparePicture(const std::wstring& original) {
  PreparedPicture prepared;
  PubData::CPubData pictures;
  std::wstring path = original;
  prepared.working = pictures.LargePicToMin(path);
  if (prepared.working.empty() ||
      !pictures.GetPic_Width_Height(prepared.working, prepared.width, prepared.height)) {
    prepared.width = prepared.height = 0;
    return prepared;
  }
  // The file system is case-sensitive here, so the path keeps its case; a BMP is
  // drawn from its JPEG copy.
  prepared.background = original;
  std::wstring lower = original;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, L"bmp") == 0) {
    std::wstring copy = pictures.Bmp2Jpg(prepared.working);
    if (!copy.empty()) prepared.background = copy;
  }
  return prepared;
}

void COcrTextWnd::ShowPreparedPicture(const PreparedPicture& prepared, DuiLib::TImageInfo* image) {
  std::unique_ptr<DuiLib::TImageInfo> held(image);
  if (!m_picture || !m_host || prepared.working.empty()) return;
  const std::wstring original = m_host->GetPicturePath();
  m_host->SetPicturePath(prepared.working);
  if (prepared.width <= 0) return;
  m_pictureWidth = prepared.width;
  m_pictureHeight = prepared.height;
  m_zoomStep = InitialZoomStep(m_pictureWidth, m_pictureHeight, AreaWidth(), WindowHeight());
  m_picture->SetZoom(ZoomFactor(m_zoomStep));
  PlacePicture(true);
  ::SendMessageW(m_host->GetHostWindow(), WM_ZOOM_CHANGED, 0, 0);

  if (held) m_pm.AddImage(prepared.background.c_str(), held.release());
  m_picture->SetAttribute(L"bkimage", prepared.background.c_str());
  // The copies made for the picture shown before go. The picture itself is the user's
  // file, never deleted, unless it is a copy this window made: the picture reshown after
  // a failure is its own working copy, which the next start still reads.
  std::vector<std::wstring> copies;
  for (const std::wstring& made : {prepared.working, prepared.background})
    if (made != original || HoldsFile(m_picture, made)) copies.push_back(made);
  ReplaceHeldFiles(m_picture, copies);
}

void COcrTextWnd::ShowResult() {
  if (!m_picture || !m_host) return;
  m_picture->blocks = m_host->GetResultBlocks();
  bool any = !m_picture->blocks.empty();
  if (m_placeholder) m_placeholder->SetVisible(!any);
  if (m_listPanel) m_listPanel->SetVisible(any);
  if (m_copyBar) {
    m_copyBar->SetVisible(any);
    if (any) {
      RECT rc{};
      ::GetWindowRect(m_hWnd, &rc);
      const DuiLib::CDPI& dpi = *m_pm.GetDPIObj();
      int x = dpi.ScaleBack(rc.right - rc.left - dpi.Scale(kPanelWidth));
      int y = dpi.ScaleBack(rc.bottom - rc.top - dpi.Scale(kCopyBarHeight));
      wchar_t pos[64];
      std::swprintf(pos, 64, L"%d,%d,%d,%d", x, y, x + kPanelWidth, y + kCopyBarHeight);
      m_copyBar->SetAttribute(L"float", L"true");
      m_copyBar->SetAttribute(L"pos", pos);
    }
  }
  FillList();
  m_picture->Invalidate();
}

std::wstring COcrTextWnd::OneLine(const tagScShape& block) {
  std::wstring text = AnsiToWide(block.text);
  text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t ch) { return ch == L'\n' || ch == L'\r'; }),
             text.end());
  return text;
}

void COcrTextWnd::FillList() {
  if (!m_list) return;
  m_list->RemoveAll();
  m_hoveredEdit = nullptr;
  m_selectedEdit = nullptr;
  int number = 0;
  size_t characters = 0;
  m_listedBlocks = 0;
  for (const tagScShape& block : m_picture->blocks) {
    if (static_cast<size_t>(number) == kLargestRowCount || characters >= kLargestListedCharacters) break;
    ++number;
    m_listedBlocks = static_cast<size_t>(number);
    std::wstring text = OneLine(block);
    characters += text.size();
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* row = builder.Create(L"Userlistitem.xml", nullptr, this, &m_pm);
    if (!row) continue;
    m_list->Add(row);
    if (DuiLib::CControlUI* edit = m_pm.FindSubControlByName(row, L"EditData")) {
      if (auto* rich = static_cast<DuiLib::CRichEditUI*>(edit->GetInterface(L"RichEdit")))
        rich->SetEventMask(rich->GetEventMask() | ENM_CHANGE);
      edit->SetUserData(std::to_wstring(number).c_str());
      edit->SetText(text.c_str());
    }
  }
  FitRowHeights();
}

void COcrTextWnd::FitRowHeights() {
  if (!m_list) return;
  // A second pass when the heights changed: the list's scroll bar may have come
  // or gone with them, and with it the rows' width.
  for (int pass = 0; pass < 2; ++pass) {
    m_pm.EnsureLayout();
    bool changed = false;
    for (int i = 0; i < m_list->GetCount(); ++i) {
      auto* edit = RowEdit(i) ? static_cast<DuiLib::CRichEditUI*>(RowEdit(i)->GetInterface(L"RichEdit")) : nullptr;
      if (!edit) continue;
      DuiLib::CControlUI* row = m_list->GetItemAt(i);
      m_rowHeight = FittedRowHeight(m_pm.GetDPIObj()->ScaleBack(edit->GetContentHeight()));
      const std::wstring height = std::to_wstring(m_rowHeight);
      row->SetUserData(height.c_str());
      if (row->GetFixedHeight() == m_pm.GetDPIObj()->Scale(m_rowHeight)) continue;
      row->SetAttribute(L"height", height.c_str());
      changed = true;
    }
    if (!changed) break;
  }
}

void COcrTextWnd::CenterPicture() { PlacePicture(true); }

DuiLib::CControlUI* COcrTextWnd::RowEdit(int index) {
  if (!m_list || index < 0 || index >= m_list->GetCount()) return nullptr;
  return m_pm.FindSubControlByName(m_list->GetItemAt(index), L"EditData");
}

void COcrTextWnd::Colour(DuiLib::CControlUI* edit, DWORD colour) {
  if (!edit) return;
  edit->SetTextColor(colour);
  edit->Invalidate();
}

std::wstring COcrTextWnd::JoinedRowTexts() {
  std::wstring joined;
  for (int i = 0; m_list && i < m_list->GetCount(); ++i) {
    if (DuiLib::CControlUI* edit = RowEdit(i)) joined += edit->GetText().str() + L"\r\n";
  }
  // The blocks past the listed rows, as they would have been listed.
  if (m_picture)
    for (size_t i = m_listedBlocks; i < m_picture->blocks.size(); ++i) joined += OneLine(m_picture->blocks[i]) + L"\r\n";
  return joined;
}

void COcrTextWnd::OnCopy(DuiLib::TNotifyUI&) {
  if (CopyTextToClipboard(JoinedRowTexts()) && m_host) ::PostMessageW(m_host->GetHostWindow(), WM_SHOW_COPIED_TOAST, 0, 0);
}

void COcrTextWnd::Notify(DuiLib::TNotifyUI& msg) {
  const bool rowEdit = msg.pSender && msg.pSender->GetName() == L"EditData";
  // Enter ends the editing of a row, whose text is one line of the block; a
  // longer text wraps, and its row grows to hold it.
  if (rowEdit && msg.sType == DUI_MSGTYPE_RETURN) m_pm.SetFocus(nullptr);
  if (rowEdit && msg.sType == DUI_MSGTYPE_TEXTCHANGED) FitRowHeights();
  CZrocrWindow::Notify(msg);
}

void COcrTextWnd::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<COcrTextWnd> kClicks = {{L"btn_copy", &COcrTextWnd::OnCopy}};
  if (!DispatchClick(kClicks, *this, msg)) CZrocrWindow::OnClick(msg);
}

void COcrTextWnd::OnMouseMove(POINT pt) {
  if (!m_picture) return;
  // The same layout the toolkit finds its control in next.
  m_pm.EnsureLayout();
  DuiLib::CControlUI* control = m_pm.FindControl(pt);
  int blockCount = static_cast<int>(m_picture->blocks.size());
  if (control && control->GetName() == L"EditData") {
    if (m_hoveredEdit && m_hoveredEdit != control) Colour(m_hoveredEdit, kBlack);
    Colour(control, kRed);
    m_hoveredEdit = control;
    int number = NumberOf(control);
    if (number >= 1 && number <= blockCount) {
      RECT box = m_picture->ScaledBox(number - 1);
      m_picture->hoveredBox = box;
      m_picture->labelX = box.left;
      m_picture->labelY = box.top;
      m_picture->label = std::to_wstring(number);
      m_picture->hoverFill = true;
      m_picture->Invalidate();
    }
  } else {
    if (m_hoveredEdit) Colour(m_hoveredEdit, kBlack);
    if (control && blockCount > 0) {
      int number = NumberOf(control);
      if (number >= 1 && number <= blockCount) {
        RECT box = m_picture->ScaledBox(number - 1);
        m_picture->labelX = box.left;
        m_picture->labelY = box.top;
        m_picture->label = std::to_wstring(number);
        m_picture->hoverFill = true;
      } else {
        m_picture->label.Empty();
      }
      m_picture->Invalidate();
    }
  }
  ShowCopyButtonHot(control && control == m_copyButton);
  if (m_picture->selected) Colour(RowEdit(m_picture->selectedNumber - 1), kRed);
}

void COcrTextWnd::ShowCopyButtonHot(bool hot) {
  if (!m_copyButton) return;
  m_copyButton->SetAttribute(L"normalimage", hot ? L"copytxt1.png" : L"copytxt.png");
  m_copyButton->SetAttribute(L"textcolor", hot ? L"#FF347AEB" : L"#FF000000");
}

void COcrTextWnd::ForgetHover() {
  if (m_hoveredEdit) Colour(m_hoveredEdit, kBlack);
  m_hoveredEdit = nullptr;
  ShowCopyButtonHot(false);
  if (m_picture && m_picture->selected) Colour(RowEdit(m_picture->selectedNumber - 1), kRed);
}

void COcrTextWnd::OnWheel(WPARAM wParam, LPARAM lParam) {
  // The wheel's position comes in screen coordinates.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(m_hWnd, &pt);
  if (!m_picture || m_pm.FindControl(pt) != m_picture) return;
  ApplyZoomStep(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? m_zoomStep - 1 : m_zoomStep + 1);
  // The percent comes from the step, so 0.3 x 100 cannot truncate to 29.
  if (m_host) m_host->ShowZoomPercent((m_zoomStep + 2) * 10);
}

LRESULT COcrTextWnd::OnSelectBlock(WPARAM wParam, LPARAM) {
  m_selectedNumber = static_cast<int>(wParam);
  DuiLib::CControlUI* edit = RowEdit(m_selectedNumber - 1);
  if (m_selectedNumber < 1 || !edit) return 0;
  DuiLib::CControlUI* keep = m_picture && m_picture->selected ? RowEdit(m_picture->selectedNumber - 1) : nullptr;
  for (int i = 0; m_list && i < m_list->GetCount(); ++i) {
    DuiLib::CControlUI* row = RowEdit(i);
    if (row != keep) Colour(row, kBlack);
  }
  Colour(edit, kRed);
  m_selectedEdit = edit;
  return 0;
}

LRESULT COcrTextWnd::OnHighlight(WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    for (int i = 0; m_list && i < m_list->GetCount(); ++i) Colour(RowEdit(i), kBlack);
    return 0;
  }
  Colour(RowEdit(static_cast<int>(wParam) - 1), kRed);
  return 0;
}

LRESULT COcrTextWnd::OnPan(WPARAM wParam, LPARAM) {
  const auto* proposed = reinterpret_cast<const RECT*>(wParam);
  if (!proposed || !m_picture) return 0;
  if (!PanAllowed(*proposed, AreaWidth(), WindowHeight(), m_pm.GetDPIObj()->Scale(kPanMargin))) return 0;
  m_picture->SetPos(*proposed);
  m_picture->Invalidate();
  return 0;
}

LRESULT COcrTextWnd::OnZoomStep(WPARAM wParam, LPARAM) {
  ApplyZoomStep(static_cast<INT_PTR>(wParam) < 0 ? m_zoomStep - 1 : m_zoomStep + 1);
  return 0;
}

LRESULT COcrTextWnd::OnSetZoom(WPARAM wParam, LPARAM) {
  if (wParam < static_cast<WPARAM>(kZoomStepCount)) ApplyZoomStep(static_cast<int>(wParam));
  return 0;
}

LRESULT COcrTextWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  static const std::map<UINT, MessageHandler> kMessages = {
      {WM_OCR_SELECT_BLOCK, &COcrTextWnd::OnSelectBlock}, {WM_OCR_HIGHLIGHT, &COcrTextWnd::OnHighlight},
      {WM_OCR_PAN, &COcrTextWnd::OnPan},                  {WM_OCR_ZOOM_STEP, &COcrTextWnd::OnZoomStep},
      {WM_OCR_SET_ZOOM, &COcrTextWnd::OnSetZoom},
  };
  if (uMsg == WM_DROPFILES && m_host) {
    // The main window takes the drop and releases it.
    bHandled = TRUE;
    return ::SendMessageW(m_host->GetHostWindow(), WM_DROPFILES, wParam, lParam);
  }
  if (uMsg == WM_DPICHANGED) {
    // The main window hands its new scale over (FollowScale) and places this window again.
    bHandled = FALSE;
    return 0;
  }
  auto handler = kMessages.find(uMsg);
  if (handler == kMessages.end()) return CZrocrWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  bHandled = TRUE;
  return (this->*handler->second)(wParam, lParam);
}

LRESULT COcrTextWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_MOUSEMOVE:
      // The window's hover comes before the toolkit's: the picture then has the last
      // word on its own boxes, which the window knows nothing of, and keeps the
      // pointed box's fill and number.
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_MOUSEWHEEL: OnWheel(wParam, lParam); break;
    case WM_MOUSELEAVE: ForgetHover(); break;
    case WM_KILLFOCUS:
      // A click in another window ends the editing of a row.
      m_pm.SetFocus(nullptr);
      ForgetHover();
      break;
    case WM_SIZE: {
      LRESULT result = CZrocrWindow::HandleMessage(uMsg, wParam, lParam);
      FitRowHeights();
      return result;
    }
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) m_altHeld = false;
      break;
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      if (uMsg == WM_SYSKEYDOWN && wParam == VK_MENU) m_altHeld = true;
      if (m_altHeld && ::GetKeyState('F') < 0 && m_host)
        ::SendMessageW(m_host->GetHostWindow(), WM_CHECK_CAPTURE_HOTKEY, 0, 0);
      break;
    default: break;
  }
  return CZrocrWindow::HandleMessage(uMsg, wParam, lParam);
}
