#include "DuiLib/DpiChange.h"

#include <algorithm>

#include "DuiLib/DPI.h"
#include "platform/win32.h"

namespace DuiLib {

RECT KeptInWorkArea(RECT place) {
  RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return place;
  const LONG width = place.right - place.left, height = place.bottom - place.top;
  // A window larger than the area keeps its top-left corner inside it.
  const LONG left = std::max(work.left, std::min(place.left, work.right - width));
  const LONG top = std::max(work.top, std::min(place.top, work.bottom - height));
  return RECT{left, top, left + width, top + height};
}

bool CDpiChangeTracker::Admit(DWORD now) {
  // Unsigned difference: the tick count wraps after 49.7 days.
  if (m_lastApplied && static_cast<DWORD>(now - *m_lastApplied) < kDebounceMilliseconds) return false;
  m_lastApplied = now;
  return true;
}

void ApplyDpiChange(CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam) {
  manager.SetDPI(LOWORD(wParam));
  manager.ResetDPIAssets();
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
    // The suggestion scales the window's size by new DPI / old DPI, but the window
    // may have stood at a smaller scale than the old DPI's, or take one smaller than
    // the new DPI's, to fit the work area; the size would then shrink with every
    // round trip. SetDPI has given the window the size of its new scale: only the
    // place is the suggestion's.
    RECT now{};
    ::GetWindowRect(window, &now);
    RECT place{suggested->left, suggested->top, suggested->left + (now.right - now.left),
               suggested->top + (now.bottom - now.top)};
    place = KeptInWorkArea(place);
    ::SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (CControlUI* root = manager.GetRoot()) root->NeedUpdate();
}

bool FollowDpiChange(CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam,
                     CDpiChangeTracker& tracker) {
  if (!tracker.Admit(::GetTickCount())) return false;
  ApplyDpiChange(manager, window, wParam, lParam);
  return true;
}

void ApplyMainMonitorDpi(CPaintManagerUI& manager) { manager.SetDPI(CDPI::GetMainMonitorDPI()); }

}  // namespace DuiLib
