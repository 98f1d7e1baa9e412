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
    RECT place = *suggested;
    CDPI asked;
    asked.SetDPI(LOWORD(wParam));
    if (manager.GetDPIObj()->GetScale() != asked.GetScale()) {
      // The window took a smaller scale than asked, to fit the work area: the size
      // it has now is that scale's, where the suggestion is the asked one's.
      RECT now{};
      ::GetWindowRect(window, &now);
      place.right = place.left + (now.right - now.left);
      place.bottom = place.top + (now.bottom - now.top);
    }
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
