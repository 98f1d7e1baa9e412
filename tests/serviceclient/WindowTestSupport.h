// Helpers for driving the service client's windows without a display: a plain host
// window, and actions that run on the window's own thread while its modal loop waits.
#pragma once

#include <functional>
#include <string>

#include "DuiLib/UIlib.h"
#include "platform/win32.h"

namespace helmtest {

// A top-level window with the default procedure, standing in for ZROCR's main window.
HWND CreateHostWindow();

// The toolkit object behind a skin window.
template <typename Window>
Window* WindowObject(HWND hwnd) {
  return static_cast<Window*>(reinterpret_cast<DuiLib::CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// Once a window of that class and name exists, runs the action on the calling thread's
// message loop (a modal loop counts). Polls with a thread timer; one pending action at a time.
void WhenWindowOpens(const std::wstring& className, const std::wstring& windowName,
                     std::function<void(HWND)> action);

// Sends "click" from the named control of a skin window, as a press on it would.
void Click(DuiLib::CPaintManagerUI& manager, const wchar_t* controlName);

// Runs the thread's messages until the predicate holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000);

}  // namespace helmtest
