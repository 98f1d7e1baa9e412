// The window that holds the input while its owner is disabled. A window manager raises
// a window that is clicked, disabled or not: the dialog would then be hidden behind
// its owner, which ignores every click, and the program would look hung. The click
// brings the dialog forward instead, as on Windows.
#include <map>
#include <mutex>
#include <vector>

#include "DisplayBackend.h"
#include "WindowSystem.h"

namespace window_system {

namespace {

std::mutex foreignMutex;
std::map<HWND, unsigned long> foreignModals;  // by the owner

unsigned long ForeignModalOf(HWND owner) {
  std::lock_guard<std::mutex> lock(foreignMutex);
  auto it = foreignModals.find(owner);
  return it == foreignModals.end() ? 0 : it->second;
}

bool OwnedBy(HWND hwnd, HWND owner) {
  // Bounded: an owner chain set through GWLP_HWNDPARENT may loop.
  for (int step = 0; hwnd && step < 32; ++step) {
    hwnd = GetWindow(hwnd, GW_OWNER);
    if (hwnd == owner) return true;
  }
  return false;
}

void Activate(HWND hwnd) {
  RunOnWindowThread(hwnd, [hwnd] {
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return;
    SetForegroundWindow(hwnd);
    if (unsigned long native = NativeOf(hwnd)) Backend().ActivateNative(native);
  });
}

// Another program's dialog shown for the owner, else the owned window that was active
// last, else the topmost enabled one; through owned windows that are disabled
// themselves (a message box over a dialog).
bool RaiseModal(HWND owner, int depth) {
  if (unsigned long foreign = ForeignModalOf(owner)) {
    Backend().ActivateNative(foreign);
    return true;
  }
  if (depth > 8) return false;
  std::vector<HWND> owned;  // topmost first
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    for (HWND hwnd : ZOrderLocked()) {
      auto window = FindWindowLocked(hwnd);
      if (window && window->owner == owner && !window->destroying && (window->style & WS_VISIBLE)) owned.push_back(hwnd);
    }
  }
  HWND active = GetActiveWindow();
  if (active && IsWindowEnabled(active) && IsWindowVisible(active) && OwnedBy(active, owner)) {
    Activate(active);
    return true;
  }
  for (HWND hwnd : owned) {
    if (IsWindowEnabled(hwnd)) {
      Activate(hwnd);
      return true;
    }
  }
  for (HWND hwnd : owned)
    if (RaiseModal(hwnd, depth + 1)) return true;
  return false;
}

}  // namespace

void SetForeignModal(HWND owner, unsigned long native) {
  std::lock_guard<std::mutex> lock(foreignMutex);
  if (native)
    foreignModals[owner] = native;
  else
    foreignModals.erase(owner);
}

void RaiseModalOf(HWND disabled) { RaiseModal(RootOf(disabled), 0); }

void PassFocusToForeignModal(HWND disabled) {
  if (unsigned long foreign = ForeignModalOf(RootOf(disabled))) Backend().ActivateNative(foreign);
}

}  // namespace window_system
