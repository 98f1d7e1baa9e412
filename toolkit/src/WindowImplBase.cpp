/*
 * Turns a plain window into one drawn and shaped by a skin: WM_CREATE builds the control tree, and
 * later messages about sizing, dragging and limits are answered from values that m_pm holds.
 * HandleMessage offers key messages to the pre-message filters first, then passes a message to its
 * On... method, to HandleCustomMessage, to m_pm and at last to the base class, until one of them
 * claims it. The handled flag steers this path, so a handler that only wants to look at a message
 * must set it to FALSE.
 */
#include "DuiLib/WindowImplBase.h"

#include <cstdio>
#include <cwchar>

#include "DuiLib/DialogBuilder.h"
#include "TextCodec.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

// Controls that only show things: a press on them inside the caption band drags the window.
bool IsStaticKind(CControlUI* control) {
  // Names are compared exactly, so a control whose GetClass gives any other name keeps its own
  // mouse presses.
  static const wchar_t* kStatic[] = {L"ControlUI",        L"TextUI",        L"LabelUI",     L"ContainerUI",
                                     L"HorizontalLayoutUI", L"VerticalLayoutUI", L"TabLayoutUI", L"ChildLayoutUI",
                                     L"DialogLayoutUI",   L"ProgressContainerUI"};
  for (const wchar_t* name : kStatic)
    if (wcscmp(control->GetClass(), name) == 0) return true;
  return false;
}

}  // namespace

UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

// Undoes the two registrations of OnCreate. CWindowWnd calls this after WM_NCDESTROY, when m_hWnd
// is already null, so nothing here may need the window.
void WindowImplBase::OnFinalMessage(HWND) {
  m_pm.RemovePreMessageFilter(this);
  m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
}

// TRUE means the key is used up. Close only posts WM_CLOSE, so the window still exists when this
// returns; Enter is left to the later stages unless an override takes it.
LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_RETURN) return FALSE;
  if (wParam == VK_ESCAPE) {
    Close();
    return TRUE;
  }
  return FALSE;
}

// The filter that OnCreate registers. bHandled is written only when the key was used up; otherwise
// it stays as the caller set it.
LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (ResponseDefaultKeyEvent(wParam)) {
      bHandled = true;
      return 0;
    }
  }
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The skin draws the whole window, frame and caption included.
  LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
  ::SetWindowLongW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION));
  m_pm.Init(m_hWnd);
  m_pm.AddPreMessageFilter(this);
  CDialogBuilder builder;
  // The two parts are joined without a separator, so one of them has to bring it.
  CDuiString skin = GetSkinFolder() + GetSkinFile();
  CControlUI* root = builder.Create(skin, nullptr, this, &m_pm);
  if (root) {
    m_pm.AttachDialog(root);
  } else {
    // The window stays up without controls; one that needs them finds none and quits.
    m_sSkinError = builder.GetLastErrorMessage();
  }
  // Registered even when the skin failed to load, which matches the unconditional removal in
  // OnFinalMessage.
  m_pm.AddNotifier(this);
  // Unless both sides are positive, the window keeps the size it was created with.
  SIZE size = m_pm.GetInitSize();
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  // Runs last, so an override finds the controls attached and the size set. It also runs after a
  // failed skin, so its control lookups must allow for null.
  InitWindow();
  bHandled = TRUE;
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  ::DestroyWindow(m_hWnd);
  bHandled = TRUE;
  return 0;
}

// Left unhandled so that HandleCustomMessage, m_pm and the base class still see the destruction.
LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  // The macros keep the sign of the screen coordinates, which are negative on a monitor left of or
  // above the primary one.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(m_hWnd, &pt);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // A maximised window offers no resize edges, so its border pixels fall through to the caption
  // test.
  if (!::IsZoomed(m_hWnd)) {
    RECT box = m_pm.GetSizeBox();
    // The box holds four border widths, not a rectangle. With a client height of 600 and
    // box.bottom 4, rows 596 to 599 count as the bottom edge.
    bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
    bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
    // Corners come before edges, because a corner point also satisfies both single-edge tests.
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  RECT caption = m_pm.GetCaptionRect();
  // Here left and right are insets from the client's sides, while top and bottom are heights from
  // its upper edge; a bottom of -1 extends the band to the full height. With a width of 800, left
  // 10 and right 100, x from 10 to 699 is inside.
  bool inBand = pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
                (m_pm.GetCaptionRect().bottom == -1 || pt.y < caption.bottom);
  if (inBand) {
    m_pm.EnsureLayout();
    CControlUI* control = m_pm.FindControl(pt);
    // Any other control, or none, gives HTCLIENT below, so buttons inside the band still get their
    // clicks.
    if (control && IsStaticKind(control)) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  SIZE minimum = m_pm.GetMinInfo();
  // A limit of zero or less counts as unset and leaves the value already in the structure.
  if (info && minimum.cx > 0) info->ptMinTrackSize.x = minimum.cx;
  if (info && minimum.cy > 0) info->ptMinTrackSize.y = minimum.cy;
  SIZE maximum = m_pm.GetMaxInfo();
  if (info && maximum.cx > 0) info->ptMaxTrackSize.x = maximum.cx;
  if (info && maximum.cy > 0) info->ptMaxTrackSize.y = maximum.cy;
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  // Only a change of state touches the buttons: a skin may hide both for good.
  const bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  // Minimising leaves m_zoomedShown alone, so coming back to the same state changes no button.
  if (wParam != SIZE_MINIMIZED && zoomed != m_zoomedShown) {
    m_zoomedShown = zoomed;
    if (CControlUI* maximise = m_pm.FindControl(L"maxbtn")) maximise->SetVisible(!zoomed);
    if (CControlUI* restore = m_pm.FindControl(L"restorebtn")) restore->SetVisible(zoomed);
  }
  // A skin with round corners cuts the window to them, except when maximised.
  SIZE round = m_pm.GetRoundCorner();
  // Region coordinates start at the window's own corner, hence widths and heights. A maximised
  // window gets a full rectangle, which replaces the rounded region set earlier.
  if ((round.cx > 0 || round.cy > 0) && !::IsIconic(m_hWnd)) {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    HRGN region = ::IsZoomed(m_hWnd) ? ::CreateRectRgn(0, 0, rc.right - rc.left, rc.bottom - rc.top)
                                     : ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1,
                                                            round.cx, round.cy);
    // The window owns the region from here on.
    if (region) ::SetWindowRgn(m_hWnd, region, TRUE);
  }
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (uMsg == WM_KEYDOWN || uMsg == WM_KEYUP || uMsg == WM_CHAR || uMsg == WM_SYSKEYDOWN || uMsg == WM_SYSKEYUP) {
    // A key claimed here never reaches OnKeyDown or the stages after it.
    if (m_pm.PreMessageHandler(uMsg, wParam, lParam, result)) return result;
  }
  // Starts TRUE, so a handler that leaves the flag untouched ends the message with its result.
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(uMsg, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = OnGetMinMaxInfo(uMsg, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(uMsg, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(uMsg, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  if (handled) return result;
  // The flag is FALSE on arrival, so an override must set it to TRUE to stop the message here.
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
