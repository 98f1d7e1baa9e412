#include "DuiLib/WindowWnd.h"

#include "DuiLib/PaintManager.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

// The instance the classes are registered under. A library may carry a build of
// its own of this toolkit; with no instance set, each build still registers
// under a handle of its own, so that two builds registering one class name keep
// their own window procedures for their own windows.
HINSTANCE ClassInstance() {
  static const char thisBuild = 0;
  HINSTANCE instance = CPaintManagerUI::GetInstance();
  return instance ? instance : reinterpret_cast<HINSTANCE>(const_cast<char*>(&thisBuild));
}

}  // namespace

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = GetClassStyle();
  wc.lpfnWndProc = &CWindowWnd::WindowProcedure;
  wc.hInstance = ClassInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  // A class registered before (another window of the same kind) is fine.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* name, DWORD style, DWORD exStyle, const RECT rc, HMENU menu) {
  return Create(hwndParent, name, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, menu);
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy,
                        HMENU menu) {
  if (!RegisterWindowClass()) return nullptr;
  m_hWnd = CreateWindowExW(exStyle, GetWindowClassName(), name ? name : L"", style, x, y, cx, cy, hwndParent, menu,
                           ClassInstance(), this);
  return m_hWnd;
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, const wchar_t* name, DWORD style, DWORD exStyle) {
  return Create(hwndParent, name, style, exStyle, 0, 0, 0, 0, nullptr);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
  // Only locals after the loop: the object may delete itself when its window goes.
  HWND hwnd = m_hWnd;
  if (!::IsWindow(hwnd)) return static_cast<UINT>(-1);
  HWND owner = ::GetWindow(hwnd, GW_OWNER);
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  if (owner) ::EnableWindow(owner, FALSE);
  UINT result = 0;
  MSG msg;
  bool quit = false;
  while (::IsWindow(hwnd)) {
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
      result = static_cast<UINT>(msg.wParam);
      // The owner comes back before this window goes, so the focus returns to it.
      if (owner) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
      }
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (owner) ::EnableWindow(owner, TRUE);
  // The quit message belongs to the loop outside.
  if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

void CWindowWnd::Close(UINT nRet) {
  if (!::IsWindow(m_hWnd)) return;
  ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
  if (!::IsWindow(m_hWnd)) return;
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  RECT area;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner) owner = ::GetParent(m_hWnd);
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &area);
  else area = work;
  int width = window.right - window.left, height = window.bottom - window.top;
  int x = (area.left + area.right - width) / 2;
  int y = (area.top + area.bottom - height) / 2;
  // Keep the window on the work area.
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT) {
  // Window icons come from the desktop file under X; there is nothing to set per window.
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  RECT client;
  if (!::GetClientRect(m_hWnd, &client)) return;
  if (cx != -1) client.right = cx;
  if (cy != -1) client.bottom = cy;
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  RECT currentClient;
  ::GetClientRect(m_hWnd, &currentClient);
  int frameX = (window.right - window.left) - currentClient.right;
  int frameY = (window.bottom - window.top) - currentClient.bottom;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right + frameX, client.bottom + frameY,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::WindowProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (uMsg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    if (self) {
      self->m_hWnd = hWnd;
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_NCDESTROY && self) {
      LRESULT result = ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      self->m_hWnd = nullptr;
      if (self->m_dispatchDepth > 0) self->m_finalMessagePending = true;
      else self->OnFinalMessage(hWnd);
      return result;
    }
  }
  if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
  ++self->m_dispatchDepth;
  LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
  if (--self->m_dispatchDepth == 0 && self->m_finalMessagePending) {
    self->m_finalMessagePending = false;
    self->OnFinalMessage(hWnd);
  }
  return result;
}

}  // namespace DuiLib
