/*
 * Finds windows by polling and acts on them from the thread that owns the timer. WhenWindowOpens
 * stores one action and starts a 20 ms timer; CheckPending looks for the window at each tick and
 * runs the action once. Ticks arrive only while that thread dispatches messages, in PumpUntil or
 * in a modal loop.
 */
#include "WindowTestSupport.h"

#include <chrono>
#include <thread>

namespace helmtest {
namespace {

struct PendingAction {
  std::wstring className;
  std::wstring windowName;
  std::function<void(HWND)> action;
  UINT_PTR timer = 0;
};

thread_local PendingAction pending;

void CheckPending(HWND, UINT, UINT_PTR, DWORD) {
  HWND found = ::FindWindowW(pending.className.c_str(), pending.windowName.c_str());
  if (!found || !pending.action) return;
  ::KillTimer(nullptr, pending.timer);
  // The slot is emptied before the action runs, so the action can itself call WhenWindowOpens
  // without its new entry being wiped afterwards.
  auto action = std::move(pending.action);
  pending.action = nullptr;
  action(found);
}

}  // namespace

HWND CreateHostWindow() {
  static const bool registered = [] {
    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"HelmTestHost";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, L"HelmTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                         nullptr, nullptr, nullptr);
}

void WhenWindowOpens(const std::wstring& className, const std::wstring& windowName,
                     std::function<void(HWND)> action) {
  pending.className = className;
  pending.windowName = windowName;
  pending.action = std::move(action);
  pending.timer = ::SetTimer(nullptr, 0, 20, CheckPending);
}

void Click(DuiLib::CPaintManagerUI& manager, const wchar_t* controlName) {
  DuiLib::CControlUI* control = manager.FindControl(controlName);
  if (control) manager.SendNotify(control, DUI_MSGTYPE_CLICK);
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  while (!done()) {
    // The time is checked only between rounds of messages, so a handler that blocks can outlast
    // the limit.
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace helmtest
