// The paint manager's side of window messages: painting, sizing, timers, and
// mouse and keyboard input turned into control events.
#include <algorithm>

#include "DuiLib/PaintManager.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

// The window timer that shows a tool tip once the pointer rests; far from the controls' timer ids.
const UINT kToolTipTimer = 0xFFF0;

// The casts to short keep the sign: the low word 0xFFF6 becomes -10, not 65526. Points left of or
// above the window arrive like that while the mouse is captured, and screen points can be negative
// on a second monitor.
POINT PointFromLParam(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// GetKeyState returns a negative number while a key is down. The flags match those Windows puts in
// the wParam of mouse messages, so key events and mouse events can be tested in the same way.
WORD KeyStateNow() {
  WORD state = 0;
  if (GetKeyState(VK_CONTROL) < 0) state |= MK_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) state |= MK_SHIFT;
  return state;
}

}  // namespace

void CPaintManagerUI::FireMouse(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam) {
  if (!control) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  event.wKeyState = static_cast<WORD>(wParam);
  event.dwTimestamp = GetTickCount();
  control->Event(event);
}

// The tool tip is drawn over the window's own picture, below and right of the pointer.
void CPaintManagerUI::ShowToolTip(CControlUI* control, POINT pt) {
  if (!control || control->GetToolTip().IsEmpty()) return;
  // The old tip must go first: HideToolTip invalidates m_rcToolTip, which is overwritten below.
  HideToolTip();
  m_sToolTip = control->GetToolTip();
  m_pToolTipControl = control;
  m_rcToolTipControl = control->GetPos();
  SIZE text = CRenderEngine::GetTextSize(static_cast<HDC>(nullptr), this, m_sToolTip, -1, DT_SINGLELINE);
  int pad = m_dpi.Scale(4);
  SIZE client = GetClientSize();
  // Pulls the box left when it would cross the right edge. At a scale of 1, with a client width of
  // 300, a text width of 100 and pt.x at 250, left is min(262, 192) = 192, and the box ends at 192
  // + 108 = 300.
  int left = std::min<int>(pt.x + m_dpi.Scale(12), client.cx - text.cx - 2 * pad);
  int top = pt.y + m_dpi.Scale(20);
  // With no room below, the box flips above the pointer. The next statement then stops either
  // coordinate from going below 0, so a tip too large for the window loses its right or bottom
  // part instead of its start.
  if (top + text.cy + 2 * pad > client.cy) top = pt.y - text.cy - 2 * pad - m_dpi.Scale(4);
  m_rcToolTip = RECT{std::max(0, left), std::max(0, top), std::max(0, left) + text.cx + 2 * pad,
                     std::max(0, top) + text.cy + 2 * pad};
  Invalidate(m_rcToolTip);
}

// An empty m_sToolTip is what marks the tip as not shown, and the other tip methods test it. The
// control and the rectangles keep their old values and mean nothing until the next ShowToolTip.
void CPaintManagerUI::HideToolTip() {
  if (m_sToolTip.IsEmpty()) return;
  m_sToolTip.Empty();
  Invalidate(m_rcToolTip);
}

// A tip speaks of the control under the pointer: once that control has moved
// (its list scrolled, the layout changed) or another is under the pointer, the tip
// would describe the wrong thing.
void CPaintManagerUI::HideToolTipOfMovedControl() {
  if (m_sToolTip.IsEmpty()) return;
  // The order of the tests matters: the stored control is used only after it proved to be the
  // current hover control.
  if (!m_pToolTipControl || m_pToolTipControl != m_pEventHover || !m_pToolTipControl->IsVisible()) {
    HideToolTip();
    return;
  }
  const RECT& now = m_pToolTipControl->GetPos();
  if (now.left != m_rcToolTipControl.left ||
      now.top != m_rcToolTipControl.top || now.right != m_rcToolTipControl.right ||
      now.bottom != m_rcToolTipControl.bottom)
    HideToolTip();
}

void CPaintManagerUI::PaintToolTip(HDC hDC) {
  if (m_sToolTip.IsEmpty()) return;
  CRenderEngine::DrawColor(hDC, m_rcToolTip, 0xFFFFFFE1);
  CRenderEngine::DrawRect(hDC, m_rcToolTip, 1, 0xFF767676);
  RECT text = m_rcToolTip;
  CRenderEngine::DrawText(hDC, this, text, m_sToolTip, 0xFF000000, -1, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Moves the hover to the control at pt and fires the leave event before the enter event.
// m_pEventHover is changed before either is sent, so a handler already sees the new state. If the
// control stays the same, nothing is fired and a visible tip stays.
void CPaintManagerUI::UpdateHover(POINT pt) {
  CControlUI* hover = FindControl(pt);
  // A control that belongs to another manager counts as no control here.
  if (hover && hover->GetManager() != this) hover = nullptr;
  if (hover == m_pEventHover) return;
  HideToolTip();
  CControlUI* old = m_pEventHover;
  m_pEventHover = hover;
  if (old) FireMouse(old, UIEVENT_MOUSELEAVE, pt, 0, 0);
  if (hover) FireMouse(hover, UIEVENT_MOUSEENTER, pt, 0, 0);
}

void CPaintManagerUI::DispatchMouse(int type, POINT pt, WPARAM wParam, LPARAM lParam) {
  EventDepth depth(this);
  // FindControl works on control positions, so a pending layout has to be done before the hit
  // tests below.
  EnsureLayout();
  // Remembered for messages that bring no pointer position: key events, the tool tip timer,
  // WM_MOUSELEAVE and WM_KILLFOCUS.
  m_ptLastMousePos = pt;
  switch (type) {
    case UIEVENT_MOUSEMOVE:
      // While a button is held the pressed control keeps every move, as Windows' capture does.
      if (!m_pEventClick) UpdateHover(pt);
      FireMouse(m_pEventClick ? m_pEventClick : m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      break;
    case UIEVENT_MOUSELEAVE:
      // During a press the hover is left alone; the button release brings it up to date.
      if (m_pEventHover && !m_pEventClick) {
        CControlUI* old = m_pEventHover;
        m_pEventHover = nullptr;
        FireMouse(old, UIEVENT_MOUSELEAVE, pt, 0, 0);
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      CControlUI* control = FindControl(pt);
      if (!control || control->GetManager() != this) break;
      // The hover is settled first, so the control gets its enter event before the press.
      UpdateHover(pt);
      m_pEventClick = control;
      control->SetFocus();
      SetCapture();
      FireMouse(control, type, pt, wParam, lParam);
      break;
    }
    case UIEVENT_BUTTONUP: {
      CControlUI* control = m_pEventClick;
      // Cleared before the event goes out, so the handler of BUTTONUP no longer finds a pressed
      // control.
      m_pEventClick = nullptr;
      ReleaseCapture();
      if (control) FireMouse(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
      // The hover stood still during the drag. If the button was released over another control,
      // the leave and enter events follow here, after BUTTONUP.
      UpdateHover(pt);
      break;
    }
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_RBUTTONUP:
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_SCROLLWHEEL:
    case UIEVENT_SETCURSOR: {
      // These events go to the control under the pointer even while another one is pressed.
      CControlUI* control = FindControl(pt);
      if (!control || control->GetManager() != this) break;
      if (type == UIEVENT_RBUTTONDOWN) control->SetFocus();
      FireMouse(control, type, pt, wParam, lParam);
      break;
    }
    default:
      break;
  }
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  // The callback returns nullptr for each control so that the search does not stop at a match; the
  // tab stops are gathered through the data pointer in the order of the walk.
  m_pRoot->FindControl(
      [](CControlUI* c, void* data) -> CControlUI* {
        if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled() && c->IsKeyboardEnabled())
          static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
        return nullptr;
      },
      &stops, UIFIND_VISIBLE | UIFIND_ENABLED);
  if (stops.empty()) return false;
  // If the focus is nowhere in the list, or there is none, going forward starts at the first stop
  // and going backward at the last.
  auto current = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t index = 0;
  if (current != stops.end()) {
    size_t position = static_cast<size_t>(current - stops.begin());
    // Wraps at both ends. With three stops, backward from position 0 gives (0 + 3 - 1) % 3 = 2;
    // adding the size first keeps the unsigned value from dropping below zero.
    index = forward ? (position + 1) % stops.size() : (position + stops.size() - 1) % stops.size();
  } else if (!forward) {
    index = stops.size() - 1;
  }
  SetFocus(stops[index]);
  return true;
}

void CPaintManagerUI::DispatchKey(int type, wchar_t key, WPARAM wParam, LPARAM lParam) {
  EventDepth depth(this);
  // Only the key press of Tab is kept from the controls. Its KEYUP goes to the control that has
  // the focus by then.
  if (type == UIEVENT_KEYDOWN && key == VK_TAB) {
    SetNextTabControl(GetKeyState(VK_SHIFT) >= 0);
    return;
  }
  CControlUI* target = m_pFocus;
  if (!target) return;
  TEventUI event;
  event.Type = type;
  event.pSender = target;
  event.chKey = key;
  event.wParam = wParam;
  event.lParam = lParam;
  event.ptMouse = m_ptLastMousePos;
  event.wKeyState = KeyStateNow();
  event.dwTimestamp = GetTickCount();
  target->Event(event);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // The first filter that reports the message as handled ends the loop, so their order counts. The
  // index and the size are read anew on each turn, which lets a filter add another one during the
  // call.
  for (size_t i = 0; i < m_preFilters.size(); ++i) {
    bool handled = false;
    LRESULT result = m_preFilters[i]->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_hWndPaint) return false;
  EventDepth depth(this);
  for (size_t i = 0; i < m_filters.size(); ++i) {
    bool handled = false;
    LRESULT result = m_filters[i]->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  switch (uMsg) {
    case WM_ERASEBKGND:
      // A nonzero result tells Windows the background is done, which avoids a flash of the window
      // brush before painting.
      lRes = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as valid; without it Windows would keep sending WM_PAINT.
      HDC hDC = ::BeginPaint(m_hWndPaint, &ps);
      if (hDC) {
        // Sent ahead of Paint, so a handler can still change controls before they are drawn.
        if (m_pRoot && m_bFirstLayout) SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
        Paint(hDC, ps.rcPaint);
        ::EndPaint(m_hWndPaint, &ps);
      }
      lRes = 0;
      return true;
    }
    case WM_SIZE:
      if (m_pFocus) {
        TEventUI event;
        event.Type = UIEVENT_WINDOWSIZE;
        event.pSender = m_pFocus;
        event.dwTimestamp = GetTickCount();
        m_pFocus->Event(event);
      }
      NeedUpdate();
      return false;
    case WM_TIMER:
      // Window timers repeat, so this one is killed on its first tick to show the tip once.
      if (wParam == kToolTipTimer) {
        ::KillTimer(m_hWndPaint, kToolTipTimer);
        if (!m_pEventClick) ShowToolTip(m_pEventHover, m_ptLastMousePos);
        lRes = 0;
        return true;
      }
      // Windows knows a timer by windowId, while the control gets back its own localId. The loop
      // ends right after the event, because the handler may set or kill timers and so change
      // m_timers.
      for (auto& timer : m_timers)
        if (timer.windowId == static_cast<UINT>(wParam)) {
          TEventUI event;
          event.Type = UIEVENT_TIMER;
          event.pSender = timer.control;
          event.wParam = timer.localId;
          event.lParam = lParam;
          event.dwTimestamp = GetTickCount();
          timer.control->Event(event);
          break;
        }
      lRes = 0;
      return true;
    case WM_MOUSEMOVE: {
      // Windows drops the leave request once WM_MOUSELEAVE has been sent. The flag is reset there,
      // and the next move asks again.
      if (!m_bMouseTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWndPaint;
        ::TrackMouseEvent(&track);
        m_bMouseTracking = true;
      }
      // Kept to notice a change of hover. While no tip is visible each move restarts the wait;
      // once a tip is up, moves within the same control leave it alone.
      CControlUI* before = m_pEventHover;
      DispatchMouse(UIEVENT_MOUSEMOVE, PointFromLParam(lParam), wParam, lParam);
      // A pointer that rests on a control with a tip shows it after half a second.
      if (m_pEventHover != before || m_sToolTip.IsEmpty()) {
        ::KillTimer(m_hWndPaint, kToolTipTimer);
        if (m_pEventHover && !m_pEventHover->GetToolTip().IsEmpty() && !m_pEventClick)
          ::SetTimer(m_hWndPaint, kToolTipTimer, 500, nullptr);
      }
      return false;
    }
    case WM_MOUSELEAVE:
      m_bMouseTracking = false;
      HideToolTip();
      DispatchMouse(UIEVENT_MOUSELEAVE, m_ptLastMousePos, wParam, lParam);
      return false;
    case WM_LBUTTONDOWN:
      HideToolTip();
      ::KillTimer(m_hWndPaint, kToolTipTimer);
      ::SetFocus(m_hWndPaint);
      DispatchMouse(UIEVENT_BUTTONDOWN, PointFromLParam(lParam), wParam, lParam);
      return false;
    case WM_LBUTTONDBLCLK:
      ::SetFocus(m_hWndPaint);
      DispatchMouse(UIEVENT_DBLCLICK, PointFromLParam(lParam), wParam, lParam);
      return false;
    case WM_LBUTTONUP:
      DispatchMouse(UIEVENT_BUTTONUP, PointFromLParam(lParam), wParam, lParam);
      return false;
    case WM_RBUTTONDOWN:
      ::SetFocus(m_hWndPaint);
      DispatchMouse(UIEVENT_RBUTTONDOWN, PointFromLParam(lParam), wParam, lParam);
      return false;
    case WM_RBUTTONUP:
      DispatchMouse(UIEVENT_RBUTTONUP, PointFromLParam(lParam), wParam, lParam);
      return false;
    case WM_CONTEXTMENU: {
      POINT pt = PointFromLParam(lParam);
      ::ScreenToClient(m_hWndPaint, &pt);
      DispatchMouse(UIEVENT_CONTEXTMENU, pt, wParam, lParam);
      return false;
    }
    case WM_MOUSEWHEEL: {
      // Unlike the button and move messages, the wheel message gives screen coordinates.
      POINT pt = PointFromLParam(lParam);
      ::ScreenToClient(m_hWndPaint, &pt);
      int delta = static_cast<short>(HIWORD(wParam));
      HideToolTip();
      ::KillTimer(m_hWndPaint, kToolTipTimer);
      // Only the direction is passed on, not the distance: deltas of 120 and 240 both become one
      // SB_LINEUP.
      DispatchMouse(UIEVENT_SCROLLWHEEL, pt, MAKEWPARAM(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0), lParam);
      // What scrolled under the pointer is now what the pointer is over.
      if (!m_pEventClick) {
        EnsureLayout();
        UpdateHover(pt);
      }
      return false;
    }
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT || m_bMouseCapture) return false;
      // The lParam of WM_SETCURSOR holds a hit test code and no position, so the pointer is asked
      // for.
      POINT pt;
      ::GetCursorPos(&pt);
      ::ScreenToClient(m_hWndPaint, &pt);
      CControlUI* control = FindControl(pt);
      if (!control) return false;
      DispatchMouse(UIEVENT_SETCURSOR, pt, wParam, lParam);
      lRes = TRUE;
      return true;
    }
    case WM_CHAR:
      DispatchKey(UIEVENT_CHAR, static_cast<wchar_t>(wParam), wParam, lParam);
      // The focus is read after the event, so a handler that moved or cleared it affects the
      // result.
      return m_pFocus != nullptr;
    case WM_KEYDOWN:
      DispatchKey(UIEVENT_KEYDOWN, static_cast<wchar_t>(wParam), wParam, lParam);
      return false;
    case WM_KEYUP:
      DispatchKey(UIEVENT_KEYUP, static_cast<wchar_t>(wParam), wParam, lParam);
      return false;
    case WM_KILLFOCUS:
      // The real button release may never reach this window once the focus is gone. The pressed
      // control gets a BUTTONUP in its place, so that a drag, such as that of CSliderUI, comes to
      // an end.
      if (m_pEventClick) {
        CControlUI* control = m_pEventClick;
        m_pEventClick = nullptr;
        FireMouse(control, UIEVENT_BUTTONUP, m_ptLastMousePos, 0, 0);
      }
      ReleaseCapture();
      return false;
    case WM_CAPTURECHANGED:
      m_bMouseCapture = false;
      return false;
    default:
      return false;
  }
}

}  // namespace DuiLib
