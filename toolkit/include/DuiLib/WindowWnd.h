// A window of the platform layer driven by a C++ object: the object's
// HandleMessage receives every message of the window, and OnFinalMessage runs
// after the window is gone and no handler of its messages is still running (the
// place where self-owned windows delete themselves).
#pragma once

#include "DuiLib/DuiString.h"
#include "platform/wintypes.h"

#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif

namespace DuiLib {

class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd() = default;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  bool RegisterWindowClass();
  HWND Create(HWND hwndParent, const wchar_t* name, DWORD style, DWORD exStyle, const RECT rc, HMENU menu = nullptr);
  HWND Create(HWND hwndParent, const wchar_t* name, DWORD style, DWORD exStyle, int x = static_cast<int>(0x80000000),
              int y = static_cast<int>(0x80000000), int cx = static_cast<int>(0x80000000),
              int cy = static_cast<int>(0x80000000), HMENU menu = nullptr);
  HWND CreateDuiWindow(HWND hwndParent, const wchar_t* name, DWORD style = 0, DWORD exStyle = 0);

  void ShowWindow(bool show = true, bool takeFocus = true);
  // Runs the window modally on the calling thread: its owner is disabled until
  // the window closes, and the value given to Close comes back.
  UINT ShowModal();
  // Posts the close; nRet becomes ShowModal's result.
  void Close(UINT nRet = IDOK);
  // Centres the window on its owner, or on the screen's work area without one.
  void CenterWindow();
  void SetIcon(UINT resourceId);
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  void ResizeClient(int cx = -1, int cy = -1);

  virtual const wchar_t* GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd) {}

 protected:
  static LRESULT WindowProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

 private:
  // A window destroyed while one of its messages is still being handled (a click that
  // closes it, or a modal loop run from a click during which it goes) gets its
  // OnFinalMessage only when the outermost of those handlers has returned: the
  // handlers up the stack still use the object.
  int m_dispatchDepth = 0;
  bool m_finalMessagePending = false;
};

}  // namespace DuiLib
