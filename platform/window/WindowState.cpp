// Show state, activation, focus, enabling, text and window data.
#include <unistd.h>

#include <algorithm>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace {

// Activation and focus are process-wide here: the system's windows share one input.
std::mutex focusMutex;
// Both handles are guarded by focusMutex. This one holds a root window, since SetActiveWindow
// stores what RootOf gives, while focusWindow may hold a child; null means none.
HWND activeWindow = nullptr;
HWND focusWindow = nullptr;

// Copies the style out under the lock, so that the caller can go on to send messages without
// holding it. A handle with no window gives 0, which reads as neither visible nor disabled.
DWORD StyleOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  return window ? window->style : 0;
}

// Activation and focus are told to a window on its own thread, and not waited for
// when that is another thread. What arrives late is dropped if the window's state has
// changed again meanwhile: it would report what is no longer true.
void TellActivation(HWND hwnd, bool active, HWND other) {
  RunOnWindowThread(hwnd, [hwnd, active, other] {
    // Compares what is to be told with what is true now. If another window took over before the
    // task ran, a message with active set finds false != true and is dropped; a window already
    // gone is told nothing.
    if (!IsWindow(hwnd) || (GetActiveWindow() == hwnd) != active) return;
    SendMessageW(hwnd, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, reinterpret_cast<LPARAM>(other));
  });
}

void TellFocus(HWND hwnd, bool focused, HWND other) {
  RunOnWindowThread(hwnd, [hwnd, focused, other] {
    // The same check as for activation, against the focus: a WM_KILLFOCUS is dropped when the
    // window has got the focus back meanwhile.
    if (!IsWindow(hwnd) || (GetFocus() == hwnd) != focused) return;
    SendMessageW(hwnd, focused ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
  });
}

}  // namespace

namespace window_system {

// Both handles are cleared under one lock before anything is told, because TellFocus and
// TellActivation drop a loss that GetFocus or GetActiveWindow does not yet confirm. The telling
// happens after the lock is released: it may run a window procedure at once, and that may ask for
// the focus and need the same mutex.
void FocusLostToOtherClient() {
  HWND focus, active;
  {
    std::lock_guard<std::mutex> lock(focusMutex);
    focus = focusWindow;
    active = activeWindow;
    focusWindow = nullptr;
    activeWindow = nullptr;
  }
  InputMethodFocusChanged();
  if (focus) TellFocus(focus, false, nullptr);
  if (active) TellActivation(active, false, nullptr);
}

// Clears the handles without telling the window anything, unlike FocusLostToOtherClient. A window
// that holds neither is left alone.
void ForgetFocusOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(focusMutex);
  if (focusWindow == hwnd) focusWindow = nullptr;
  if (activeWindow == hwnd) activeWindow = nullptr;
}

}  // namespace window_system

namespace {

// True when the window's owner, or theirs, is minimised (window mutex held).
bool OwnerMinimizedLocked(const Window& window) {
  // Climbs from owner to owner until a handle finds no window, so the owner links must not form a
  // ring.
  for (auto owner = FindWindowLocked(window.owner); owner; owner = FindWindowLocked(owner->owner))
    if (owner->minimized) return true;
  return false;
}

// A window does not count as owned by itself, which is why ShowWindow compares the handle
// separately. The window mutex must be held.
bool OwnedByLocked(const Window& window, HWND owner) {
  for (auto up = FindWindowLocked(window.owner); up; up = FindWindowLocked(up->owner))
    if (up->handle == owner) return true;
  return false;
}

// The top-level windows a window owns, directly or through others, that are shown
// (shown: true) or that wait for it (shown: false); topmost first.
std::vector<HWND> OwnedFamily(HWND owner, bool shown) {
  // The handles are gathered under the lock and returned as a copy, because the callers send
  // messages to these windows and the stacking order may change while they do.
  std::vector<HWND> family;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  for (HWND hwnd : ZOrderLocked()) {
    auto window = FindWindowLocked(hwnd);
    if (!window || window->destroying || !OwnedByLocked(*window, owner)) continue;
    // The two cases pick by different marks: the visible style when the family is about to be
    // hidden, the hiddenWithOwner flag when it comes back. A window the program hid itself has
    // neither, so it is not shown with the others.
    if (shown ? (window->style & WS_VISIBLE) != 0 : window->hiddenWithOwner) family.push_back(hwnd);
  }
  return family;
}

void SetHiddenWithOwner(HWND hwnd, bool hidden) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  if (auto window = FindWindowLocked(hwnd)) window->hiddenWithOwner = hidden;
}

// As on Windows, the windows a minimised window owns leave the screen with it and
// come back with it, each in its place.
void HideOwnedFamily(HWND owner) {
  for (HWND hwnd : OwnedFamily(owner, true)) {
    // Marked before the window hears of it, so that a ShowWindow call made from its procedure can
    // still change the mark.
    SetHiddenWithOwner(hwnd, true);
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    // Hidden through SetWindowPos rather than ShowWindow, which would clear the mark just set and
    // hand the activation on for each window.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ShowOwnedFamily(HWND owner) {
  std::vector<HWND> family = OwnedFamily(owner, false);
  // The lowest first, so that each comes back above the one below it.
  for (auto it = family.rbegin(); it != family.rend(); ++it) {
    SetHiddenWithOwner(*it, false);
    SendMessageW(*it, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
    SetWindowPos(*it, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Done once, after the whole family is visible, since it arranges the visible owned windows
  // only.
  if (!family.empty()) KeepOwnedAbove(owner);
}

// The window that takes the input when a family comes back: the one that had it
// when the family went, if it can still take it.
HWND WindowToActivate(HWND hwnd, HWND hadInput) {
  // Asks for visibility as well as the enabled state, so the family must be shown again before
  // this is called.
  if (hadInput && IsWindowVisible(hadInput) && IsWindowEnabled(hadInput)) return hadInput;
  return hwnd;
}

}  // namespace

// Returns whether the window was visible before, not whether the call worked. The record is held
// by a shared pointer, so it outlives the window should a procedure destroy it during the messages
// sent on the way.
BOOL ShowWindow(HWND hwnd, int command) {
  auto window = GetWindowData(hwnd);
  if (!window || window->messageOnly || window->foreign) return FALSE;
  DWORD style = StyleOf(hwnd);
  bool wasVisible = (style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  // Commands left out of this list, such as SW_SHOWNA and SW_SHOWNOACTIVATE, still show the window
  // but leave the activation where it is.
  bool activate = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                  command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT;
  bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                  command == SW_SHOWMINNOACTIVE || command == SW_FORCEMINIMIZE;
  // Without a window manager nobody could bring an iconified window back: it stays.
  if (minimize && window->native && !Backend().CanIconify()) return wasVisible ? TRUE : FALSE;
  {
    // A window shown while its owner is minimised waits for the owner to come back;
    // one hidden meanwhile stays hidden.
    std::lock_guard<std::mutex> lock(WindowsMutex());
    // Children are exempt, as they have a parent and no owner. When the window has to wait, the
    // return comes before any message is sent or any state besides the mark is changed.
    const bool wait = show && !window->parent && OwnerMinimizedLocked(*window);
    window->hiddenWithOwner = wait;
    if (wait) return wasVisible ? TRUE : FALSE;
  }
  // Sent only when the visibility changes, and with no lock held because the window procedure runs
  // here.
  if (show != wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);

  RECT target;
  bool resize = false;
  bool wasMinimized = false;
  {
    // A minimised window remembers whether it was maximised; restoring returns to that.
    std::lock_guard<std::mutex> lock(WindowsMutex());
    target = window->rect;
    wasMinimized = window->minimized;
    if (minimize) {
      window->minimized = true;
    } else if (command == SW_SHOWMAXIMIZED) {
      // The place is saved only on the way from normal to maximised. Saving it again on a second
      // SW_SHOWMAXIMIZED would replace it with the maximised rectangle, and there would be nothing
      // to restore to.
      if (!window->maximized) {
        window->restoreRect = window->rect;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &target, 0);
        resize = true;
      }
      window->maximized = true;
      window->minimized = false;
    } else if (command == SW_RESTORE && window->minimized) {
      // Leaves the maximised flag alone, so a window maximised and then minimised needs two
      // SW_RESTORE calls to reach its normal size: the first ends here, the second takes the next
      // branch. SW_SHOWNORMAL gets there in one.
      window->minimized = false;
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
      window->minimized = false;
      if (window->maximized) {
        target = window->restoreRect;
        resize = true;
      }
      window->maximized = false;
    }
    // The style bits are derived afresh from the two flags. While minimised only WS_MINIMIZE is
    // set, even if the maximised flag is remembered.
    window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (window->minimized) window->style |= WS_MINIMIZE;
    if (window->maximized && !window->minimized) window->style |= WS_MAXIMIZE;
  }
  // Minimising a window that is minimised already is no transition: it must not hide the family
  // again or overwrite activeBeforeMinimized.
  const bool minimizing = minimize && !wasMinimized;
  const bool restoring = wasMinimized && show && !minimize;
  // Read before the window mutex is taken, so that it and focusMutex are not held together.
  HWND active = GetActiveWindow();
  if (minimizing) {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto activeWindow = FindWindowLocked(active);
    // Recorded before the family is hidden, while the active window is still known. A window
    // outside the family leaves null, and the restored window itself is then activated.
    window->activeBeforeMinimized =
        activeWindow && (active == hwnd || OwnedByLocked(*activeWindow, hwnd)) ? active : nullptr;
  }
  if (minimizing) HideOwnedFamily(hwnd);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!resize) flags |= SWP_NOMOVE | SWP_NOSIZE;
  // The minimise commands count as showing, so an iconified window is passed SWP_SHOWWINDOW too.
  flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(hwnd, nullptr, target.left, target.top, Width(target), Height(target), flags);
  // A minimised window is iconified by the window manager, which keeps it in its task
  // list; restoring maps it again.
  if (window->native && minimizing) Backend().IconifyNative(window->native);
  if (window->native && restoring) Backend().ShowNative(window->native, true, activate);
  if (minimizing) {
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    // The second test catches an owned dialog that had the activation and was hidden with the
    // family just now.
    if (active && (active == hwnd || !IsWindowVisible(active))) FocusLostToOtherClient();
  } else if (command == SW_SHOWMAXIMIZED && resize) {
    SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, PointParam(Width(target), Height(target)));
  } else if (restoring) {
    // The family comes back before the activation below, as WindowToActivate accepts only a
    // visible window.
    ShowOwnedFamily(hwnd);
    RECT now{};
    GetWindowRect(hwnd, &now);
    SendMessageW(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, PointParam(Width(now), Height(now)));
  }
  if (show && activate && !minimize) SetActiveWindow(restoring ? WindowToActivate(hwnd, window->activeBeforeMinimized) : hwnd);
  if (!show) {
    std::unique_lock<std::mutex> lock(focusMutex);
    // The lock is let go before SetActiveWindow or FocusLostToOtherClient is called, because both
    // take this mutex themselves.
    bool wasActive = activeWindow == hwnd;
    lock.unlock();
    if (wasActive) {
      // The owner (or nothing) becomes active, as when a dialog goes away.
      HWND owner = GetWindow(hwnd, GW_OWNER);
      if (owner && IsWindowVisible(owner))
        SetActiveWindow(owner);
      else
        FocusLostToOtherClient();
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  // Climbs through the parents: one hidden ancestor hides everything inside it. Only a window
  // without a parent ends the walk with TRUE, so a parent that is gone makes its child count as
  // hidden.
  for (auto window = FindWindowLocked(hwnd); window; window = FindWindowLocked(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (!window->parent) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  std::lock_guard<std::mutex> lock(WindowsMutex());
  return window && window->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  std::lock_guard<std::mutex> lock(WindowsMutex());
  // A minimised window is not zoomed, though it may keep the maximised flag for its return.
  return window && window->maximized && !window->minimized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto window = GetWindowData(hwnd);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable)
      window->style &= ~WS_DISABLED;
    else
      window->style |= WS_DISABLED;
  }
  // No change, no message: enabling an enabled window compares false with false and stops here.
  // The result tells whether the window was disabled before the call.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  // Gives up the focus but not the activation, as SetFocus with null leaves the active window
  // alone.
  if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  // Needed because StyleOf gives 0 for an unknown handle, which would read as enabled.
  if (!IsWindow(hwnd)) return FALSE;
  return (StyleOf(hwnd) & WS_DISABLED) ? FALSE : TRUE;
}

HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old;
  {
    std::lock_guard<std::mutex> lock(focusMutex);
    old = focusWindow;
    if (old == hwnd) return old;
    // Stored before anyone is told, since TellFocus checks the messages against it. The order is
    // then: the old window loses the focus, the new root is activated, and the new window gets the
    // focus.
    focusWindow = hwnd;
  }
  InputMethodFocusChanged();
  if (old) TellFocus(old, false, hwnd);
  if (hwnd) {
    HWND root = RootOf(hwnd);
    if (root != GetActiveWindow()) SetActiveWindow(root);
    // The X focus goes to the root, as a child has no X window of its own.
    if (auto window = GetWindowData(root); window && window->native)
      Backend().SetInputFocus(window->native);
    TellFocus(hwnd, true, old);
  }
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> lock(focusMutex);
  return focusWindow;
}

// Activates the root of the window given and returns the one active before; null also comes back
// when the handle has no root. The keyboard focus is not moved.
HWND SetActiveWindow(HWND hwnd) {
  HWND root = hwnd ? RootOf(hwnd) : nullptr;
  if (hwnd && !root) return nullptr;
  HWND old;
  {
    std::lock_guard<std::mutex> lock(focusMutex);
    old = activeWindow;
    if (old == root) return old;
    activeWindow = root;
  }
  InputMethodFocusChanged();
  if (old) TellActivation(old, false, root);
  if (root) TellActivation(root, true, old);
  return old;
}

HWND GetActiveWindow() {
  std::lock_guard<std::mutex> lock(focusMutex);
  return activeWindow;
}

BOOL SetForegroundWindow(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  if (!window) return FALSE;
  // Another client's window is only raised; it does not become the active window here.
  if (window->foreign) {
    Backend().RaiseNative(window->native, false);
    return TRUE;
  }
  BringWindowToTop(RootOf(hwnd));
  SetActiveWindow(hwnd);
  return TRUE;
}

// Null while another client has the input, since FocusLostToOtherClient clears the active window.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  auto window = GetWindowData(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Goes through the window procedure, so that a control can take the text its own way. Null is
  // sent as an empty string.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Ended before the handle is checked, so the caller has a valid empty string even when the call
  // fails.
  buffer[0] = 0;
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      // A child answers with its parent, a top-level window with its owner.
      return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto window = GetWindowData(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  bool styleChanged = false;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
      case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(window->owner);
        // Only a top-level window takes a new owner; for a child the value is ignored.
        if (!window->parent) window->owner = reinterpret_cast<HWND>(value);
        break;
      case GWLP_ID:
        old = window->id;
        window->id = value;
        break;
      case GWL_STYLE:
        old = static_cast<LONG_PTR>(window->style);
        // Visibility changes only through ShowWindow.
        window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
        styleChanged = true;
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        // Kept in step with the extended style bit, which is the source of this flag here.
        window->acceptFiles = (window->exStyle & WS_EX_ACCEPTFILES) != 0;
        styleChanged = true;
        break;
      case GWLP_USERDATA:
        old = window->userData;
        window->userData = value;
        break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  // Done after the lock is released, as is the message below.
  if (index == GWLP_HWNDPARENT) SyncNativeOwner(hwnd);
  if (styleChanged) SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), 0);
  // Cleared last, after the messages, so that a caller can tell an old value of 0 from a failure.
  SetLastError(ERROR_SUCCESS);
  return old;
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  auto window = GetWindowData(hwnd);
  if (!window || !name) return FALSE;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  // The name is copied into the key, so the caller's string need not last. A second call with the
  // same name replaces the handle without closing the old one.
  window->properties[name] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  auto window = GetWindowData(hwnd);
  if (!window || !name) return nullptr;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto found = window->properties.find(name);
  // Null stands both for a missing property and for one stored as null.
  return found == window->properties.end() ? nullptr : found->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  auto window = GetWindowData(hwnd);
  if (!window || !name) return nullptr;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto found = window->properties.find(name);
  if (found == window->properties.end()) return nullptr;
  // Only the entry goes; the handle is returned and is still the caller's to release.
  HANDLE data = found->second;
  window->properties.erase(found);
  return data;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto window = GetWindowData(hwnd);
  if (!window) return 0;
  // Another client's window reports process 0, so it is not mistaken for one of ours.
  if (processId) *processId = window->foreign ? 0 : static_cast<DWORD>(getpid());
  return window->threadId;
}
