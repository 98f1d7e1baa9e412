// Window position, size and stacking. Changes go through SetWindowPos, which sends
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; DefWindowProc turns the latter into
// WM_MOVE and WM_SIZE, as on Windows.
#include <algorithm>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/gdi.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace window_system {

// Carries a change of position, size, visibility or stacking to the window's record, to its native
// window if it has one, and to its procedure. SetWindowPos is the centre: it lets the procedure
// amend the request, stores the result under the mutex, passes it to the backend and lifts owned
// windows above their owner. Moves sent to the backend are counted in nativeMoves, so that a
// geometry report can be matched with the count it was made under. While this flag is set on a
// thread, SetWindowPos sends no native move, which keeps the server's own geometry from being sent
// back to it. The coordinate functions all build on GetWindowRect, as window and client area
// coincide here.
thread_local bool applyingServerGeometry = false;

unsigned NativeMovesOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  return window ? window->nativeMoves : 0;
}

// Packs the move count into the upper 32 bits and the position into the lower: 3 moves at 10,20
// give 0x30014000A. The cast to DWORD matters for a negative y, whose sign would otherwise spread
// over the count. Each coordinate keeps 16 bits.
WPARAM ServerGeometryPosition(unsigned moves, int x, int y) {
  return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(x, y))) | (static_cast<WPARAM>(moves) << 32);
}

// A report packed with count 3 is stale as soon as the window's count is 4. A window that no
// longer exists makes every report stale.
bool ServerGeometryIsCurrent(HWND hwnd, WPARAM position) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  return window && window->nativeMoves == static_cast<unsigned>(position >> 32);
}

}  // namespace window_system

namespace {

// Topmost windows stay above the others; window mutex held.
void PlaceInZOrderLocked(Window& window, HWND insertAfter) {
  auto& z = ZOrderLocked();
  auto it = std::find(z.begin(), z.end(), window.handle);
  // Children and message-only windows are not in the list; they leave with their topmost flag
  // unchanged.
  if (it == z.end()) return;
  z.erase(it);
  if (insertAfter == HWND_TOPMOST) window.topmost = true;
  if (insertAfter == HWND_NOTOPMOST) window.topmost = false;
  // Searched after the window itself is out and its flag is set. With T1, T2, A, B in the list, a
  // plain window sent to the top goes in before A, a topmost one before T1. If all others are
  // topmost, this is the end of the list.
  auto firstPlain = std::find_if(z.begin(), z.end(), [](HWND h) {
    auto other = FindWindowLocked(h);
    return !other || !other->topmost;
  });
  if (insertAfter == HWND_BOTTOM) {
    z.push_back(window.handle);
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
             insertAfter == HWND_NOTOPMOST) {
    z.insert(window.topmost ? z.begin() : firstPlain, window.handle);
  } else {
    // The window goes directly below the named one. A handle that is not in the list counts as the
    // top of the plain windows.
    auto after = std::find(z.begin(), z.end(), insertAfter);
    z.insert(after == z.end() ? firstPlain : after + 1, window.handle);
  }
}

}  // namespace

namespace window_system {

// Tells the backend who owns a top-level window. An owner that is missing or has no native window
// is passed as 0. Must be called without the window mutex, which it takes itself.
void SyncNativeOwner(HWND hwnd) {
  unsigned long native = 0, ownerNative = 0;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto window = FindWindowLocked(hwnd);
    if (!window || window->parent || window->foreign) return;
    native = window->native;
    if (auto owner = FindWindowLocked(window->owner)) ownerNative = owner->native;
  }
  if (native) Backend().SetOwner(native, ownerNative);
}

// Lifts the visible windows owned by this one to just above it, in the list and on the screen, and
// then does the same for the windows those own.
void KeepOwnedAbove(HWND owner) {
  std::vector<std::shared_ptr<Window>> owned;  // topmost first
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto& z = ZOrderLocked();
    for (HWND hwnd : z) {
      auto window = FindWindowLocked(hwnd);
      if (window && window->owner == owner && !window->destroying && (window->style & WS_VISIBLE))
        owned.push_back(window);
    }
    for (auto& window : owned) {
      // Inserting each one right before the owner keeps their order: O, A, B becomes A, O, B and
      // then A, B, O.
      z.erase(std::find(z.begin(), z.end(), window->handle));
      z.insert(std::find(z.begin(), z.end(), owner), window->handle);
    }
  }
  // The screen stacks them in the same order: the lowest is raised first.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    unsigned long native;
    bool topmost;
    {
      std::lock_guard<std::mutex> lock(WindowsMutex());
      native = (*it)->native;
      topmost = (*it)->topmost;
    }
    if (native && !(*it)->minimized) Backend().RaiseNative(native, topmost);
    // The lock must be free here, as the nested call takes it again.
    KeepOwnedAbove((*it)->handle);
  }
}

}  // namespace window_system

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = GetWindowData(hwnd);
  if (!window || window->foreign) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  pos.flags = flags;
  RECT old;
  bool wasVisible;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    old = window->rect;
    wasVisible = (window->style & WS_VISIBLE) != 0;
  }
  // Flagged-out values are filled in from the current rectangle, so the procedure sees complete
  // numbers and the code below can compare rectangles without asking SWP_NOMOVE or SWP_NOSIZE.
  pos.x = (flags & SWP_NOMOVE) ? old.left : x;
  pos.y = (flags & SWP_NOMOVE) ? old.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? Width(old) : std::max(cx, 0);
  pos.cy = (flags & SWP_NOSIZE) ? Height(old) : std::max(cy, 0);
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler of WM_WINDOWPOSCHANGING may have destroyed the window.
  if (!IsWindow(hwnd)) return FALSE;

  // From here on pos counts as the procedure left it, flags included, not the arguments of the
  // call.
  RECT now{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Both are true only for a real change: showing a window that is already visible sets neither.
  bool show = (pos.flags & SWP_SHOWWINDOW) && !wasVisible;
  bool hide = (pos.flags & SWP_HIDEWINDOW) && wasVisible;
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = Width(now) != Width(old) || Height(now) != Height(old);
  unsigned long native;
  bool topLevel;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    window->rect = now;
    if (show) window->style |= WS_VISIBLE;
    if (hide) window->style &= ~WS_VISIBLE;
    if (!(pos.flags & SWP_NOZORDER)) PlaceInZOrderLocked(*window, pos.hwndInsertAfter);
    // Copied out because the backend is called after the lock is released.
    native = window->native;
    topLevel = !window->parent;
    // New size or new visibility needs a fresh picture; a mere move does not.
    if (sized || show) InvalidateLocked(*window, nullptr);
  }
  if (native) {
    if ((moved || sized) && !applyingServerGeometry) {
      Backend().MoveNative(native, now);
      // Counted after the request went out: a report the event thread weighs
      // meanwhile either is older than this request by its number or carries the
      // count from before, and is dropped when it arrives.
      std::lock_guard<std::mutex> lock(WindowsMutex());
      ++window->nativeMoves;
    }
    if (!(pos.flags & SWP_NOZORDER)) {
      bool topmost;
      {
        std::lock_guard<std::mutex> lock(WindowsMutex());
        topmost = window->topmost;
      }
      Backend().RaiseNative(native, topmost);
    }
    // Shown last, when place and stacking have already been requested.
    if (show) Backend().ShowNative(native, true, !(pos.flags & SWP_NOACTIVATE));
    if (hide) Backend().ShowNative(native, false, false);
  }
  // Raising or showing an owner can put it above the windows it owns, so they are lifted again. A
  // move with SWP_NOZORDER leaves the stacking alone and skips this.
  if (topLevel && (show || !(pos.flags & SWP_NOZORDER))) KeepOwnedAbove(hwnd);
  if (!topLevel && (moved || sized || show || hide)) {
    // A child lives in its root's picture: the root repaints where it was and is.
    if (HWND root = RootOf(hwnd)) InvalidateRect(root, nullptr, FALSE);
  }
  // A call that changes nothing and carries SWP_NOZORDER ends without this message.
  if (moved || sized || show || hide || !(pos.flags & SWP_NOZORDER))
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// The null insertAfter has no effect, since SWP_NOZORDER keeps the stacking.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Gives screen coordinates for children too: ScreenRectOf adds up the parents' positions and needs
// the lock taken here.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == DesktopHandle()) {
    *rect = Backend().ScreenRect();
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ScreenRectOf(*window);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT screen;
  if (!rect || !GetWindowRect(hwnd, &screen)) return FALSE;
  *rect = RECT{0, 0, Width(screen), Height(screen)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  RECT screen;
  if (!point || !GetWindowRect(hwnd, &screen)) return FALSE;
  point->x += screen.left;
  point->y += screen.top;
  return TRUE;
}

// The reverse of ClientToScreen: for a window at 100,50 the screen point 130,70 becomes 30,20.
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  RECT screen;
  if (!point || !GetWindowRect(hwnd, &screen)) return FALSE;
  point->x -= screen.left;
  point->y -= screen.top;
  return TRUE;
}

// A null window means screen coordinates, as its rectangle stays zero. From a window at 100,50 to
// one at 30,20 each point moves by 70,30, and that shift is returned with x in the low word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  RECT a{}, b{};
  if (from) GetWindowRect(from, &a);
  if (to) GetWindowRect(to, &b);
  LONG dx = a.left - b.left, dy = a.top - b.top;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) {
  // Our windows have no frame drawn by the system.
  return rect ? TRUE : FALSE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  if (region) DeleteObject(region);  // the window owns the region from now on
  if (!IsWindow(hwnd)) return 0;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}
