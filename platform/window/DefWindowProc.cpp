// The default handling of messages, as Windows does it for a window without a
// system-drawn frame: closing destroys, the caption moves the window, the borders
// size it, WM_WINDOWPOSCHANGED becomes WM_MOVE and WM_SIZE.
#include <algorithm>
#include <cstring>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/gdi.h"
#include "platform/input.h"

using namespace window_system;

namespace {

// size counts characters including the ending zero: with size 4, "hello" is stored as "hel" and 3
// is returned. Size 0 is turned away before the subtraction could wrap.
LRESULT CopyText(HWND hwnd, WPARAM size, LPARAM buffer) {
  auto window = GetWindowData(hwnd);
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  if (!window || !out || size == 0) return 0;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  size_t count = std::min(window->text.size(), static_cast<size_t>(size) - 1);
  std::copy_n(window->text.begin(), count, out);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

// Null text clears the title. The text is changed and the native id read under the lock, but the
// backend is called after its release, so the windows mutex is not held during that call.
LRESULT StoreText(HWND hwnd, LPARAM text) {
  auto window = GetWindowData(hwnd);
  if (!window) return FALSE;
  std::wstring value = text ? reinterpret_cast<const wchar_t*>(text) : L"";
  unsigned long native;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    window->text = value;
    native = window->native;
  }
  // With a native id of 0 there is no title to set on the display; the text is kept in the window
  // data only.
  if (native) Backend().SetTitle(native, value);
  return TRUE;
}

// Opposite edges and opposite corners share a cursor, since they are dragged along the same line.
LPCWSTR CursorForHitTest(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // A null name leaves the text as it is, whereas WM_SETTEXT with null empties it.
      if (create && create->lpszName) StoreText(hwnd, reinterpret_cast<LPARAM>(create->lpszName));
      return TRUE;
    }
    // A window that wants to ask before closing must handle WM_CLOSE itself and not pass it on.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: return StoreText(hwnd, lParam);
    case WM_GETTEXT: return CopyText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: {
      auto window = GetWindowData(hwnd);
      std::lock_guard<std::mutex> lock(WindowsMutex());
      return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    // Nothing is drawn, but the pair is still needed: BeginPaint marks the area as painted, and
    // without it WM_PAINT would keep coming.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto window = GetWindowData(hwnd);
      // 0 tells the sender that the background was not erased.
      if (!window || !window->windowClass || !window->windowClass->background) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, window->windowClass->background);
      return 1;
    }
    // The point is in screen coordinates, like the window rectangle. Caption and border codes are
    // not produced here, so a window that wants to be moved or sized by the mouse has to answer
    // this message itself.
    case WM_NCHITTEST: {
      RECT rect;
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!GetWindowRect(hwnd, &rect)) return HTNOWHERE;
      bool inside = point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
                    point.y < rect.bottom;
      return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR: {
      // A child first lets its parent decide, as on Windows.
      if (HWND parent = GetParent(hwnd);
          parent && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) &&
          SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
      // The hit code is signed, so it goes through SHORT: 0xFFFE must read as -2, not 65534.
      int hit = static_cast<SHORT>(LOWORD(lParam));
      if (hit == HTCLIENT) {
        auto window = GetWindowData(hwnd);
        if (window && window->windowClass && window->windowClass->cursor) {
          SetCursor(window->windowClass->cursor);
          return TRUE;
        }
      }
      SetCursor(LoadCursorW(nullptr, CursorForHitTest(hit)));
      // In the client area without a class cursor the arrow is set, yet FALSE is returned, so a
      // parent that asked nobody else can tell it was not decided.
      return hit != HTCLIENT ? TRUE : FALSE;
    }
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
      // Focus that is already in this window or one of its children stays there; otherwise
      // activation would take it from the control in use.
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!pos) return 0;
      // The move is reported before the size, each only if its flag does not rule it out. A window
      // that handles WM_WINDOWPOSCHANGED without passing it on gets neither message from here.
      if (!(pos->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, PointParam(pos->x, pos->y));
      if (!(pos->flags & SWP_NOSIZE)) {
        WPARAM kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind, PointParam(pos->cx, pos->cy));
      }
      return 0;
    }
    // An edge travels in the low bits of the command as 1 for HTLEFT, 2 for the next code and so
    // on; the SC_SIZE case below adds HTLEFT - 1 to get the hit code back.
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION)
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      else if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits may hold a hit code, so they are masked off: SC_MOVE | HTCAPTION still
      // matches SC_MOVE.
      switch (wParam & 0xFFF0) {
        case SC_MOVE:
          RunMoveSizeLoop(hwnd, HTCAPTION, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          return 0;
        case SC_SIZE:
          RunMoveSizeLoop(hwnd, static_cast<int>(wParam & 0xF) + HTLEFT - 1,
                          POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          return 0;
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Closing goes through WM_SYSCOMMAND and then WM_CLOSE, so the window's own procedure can
      // step in at either message.
      if (wParam == VK_F4) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // Unhandled in a child, these go up to the parent.
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)
        if (HWND parent = GetParent(hwnd)) return SendMessageW(parent, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      // The button message has client coordinates and WM_CONTEXTMENU takes screen ones. wParam
      // names the clicked window, and stays the same when the message is passed up to a parent.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &point);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                   PointParam(point.x, point.y));
      return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    // The structure behind lParam is left untouched, so the sender's values stand.
    case WM_GETMINMAXINFO:
    case WM_NCCALCSIZE:
    default: return 0;
  }
}
