/*
 * Applies a new DPI to a paint manager and its window, with a tracker that can drop changes
 * following too soon after the last applied one.
 */
#include "DpiChange.h"

#include "DuiLib/DPI.h"
#include "platform/win32.h"

bool CDpiChangeTracker::Admit(DWORD now) {
  // Unsigned difference: the tick count wraps after 49.7 days.
  if (m_lastApplied && static_cast<DWORD>(now - *m_lastApplied) < kDebounceMilliseconds) return false;
  // Only an admitted change moves the time, so a steady stream of refused ones cannot hold off the
  // next for good.
  m_lastApplied = now;
  return true;
}

void ApplyDpiChange(DuiLib::CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam) {
  // The low word is the horizontal DPI, which Windows sends equal to the vertical one.
  manager.SetDPI(LOWORD(wParam));
  manager.ResetDPIAssets();
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
    ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (DuiLib::CControlUI* root = manager.GetRoot()) root->NeedUpdate();
}

bool FollowDpiChange(DuiLib::CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam,
                     CDpiChangeTracker& tracker) {
  if (!tracker.Admit(::GetTickCount())) return false;
  ApplyDpiChange(manager, window, wParam, lParam);
  return true;
}

void ApplyMainMonitorDpi(DuiLib::CPaintManagerUI& manager) { manager.SetDPI(DuiLib::CDPI::GetMainMonitorDPI()); }
