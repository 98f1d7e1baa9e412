// How every window of the system follows a change of the display's DPI: changes
// that arrive within 100 ms of the last applied one are dropped (a monitor switch
// sends a burst of them), otherwise the window is rescaled and moved to the place
// the system suggests.
#pragma once

#include <optional>

#include "DuiLib/PaintManager.h"
#include "platform/wintypes.h"

namespace DuiLib {

// The tick of the last applied change. A window keeps one of its own; the windows
// of a class that share the debounce take ClassDpiTracker's.
class CDpiChangeTracker {
 public:
  static constexpr DWORD kDebounceMilliseconds = 100;

  // True when a change arriving at tick `now` is to be applied; it is then recorded.
  bool Admit(DWORD now);
  std::optional<DWORD> LastApplied() const { return m_lastApplied; }

 private:
  std::optional<DWORD> m_lastApplied;
};

// The one tracker that every window of the class Window shares.
template <class Window>
CDpiChangeTracker& ClassDpiTracker() {
  static CDpiChangeTracker tracker;
  return tracker;
}

// Rescales a skin window to the new DPI (wParam low word), reloads its DPI-dependent
// assets, moves it to the top-left corner of the suggested RECT (lParam, may be null)
// at the size of the scale it took, and lays it out again.
// For windows that add steps around an admitted change (the updater's window logs
// the new scale first and re-enables its shadow after).
void ApplyDpiChange(CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam);

// Handles WM_DPICHANGED for a skin window (wParam low word the new DPI, lParam
// the suggested RECT). Returns true when the change was applied. The caller
// leaves the message unhandled, so it continues to the default handling.
bool FollowDpiChange(CPaintManagerUI& manager, HWND window, WPARAM wParam, LPARAM lParam,
                     CDpiChangeTracker& tracker);

// The same rectangle moved, where it sticks out, into the work area.
RECT KeptInWorkArea(RECT place);

// The start of a window's initialisation: the main display's DPI.
void ApplyMainMonitorDpi(CPaintManagerUI& manager);

}  // namespace DuiLib
