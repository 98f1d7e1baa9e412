// Finding windows: relations, by class and title, by point; the screen, monitors and
// the DPI.
#include <algorithm>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/input.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace {

// Answers which windows are related, which match a class or title, which lies under a point, and
// what screen and DPI they see. Where outside code is called for many windows, as in EnumWindows
// and DeliverDpiChange, the z-order is copied under WindowsMutex and walked without it, so that
// code may use window functions itself. With a real backend, searches by title and by point also
// reach other clients' windows, which HandleForForeign enters in the same registry.
// WindowFromPoint finds a top-level window first and then descends child by child. The DPI has a
// mutex of its own, and an injected value goes before the backend's.
bool SameText(const std::wstring& a, const wchar_t* b) { return b && a == b; }

// No class name matches every window, an atom in its place matches none. A foreign window has no
// class and so fails any named one. Case is ignored.
bool ClassMatches(const Window& window, LPCWSTR className) {
  if (!className) return true;
  if (IS_INTRESOURCE(className)) return false;
  if (!window.windowClass) return false;
  std::wstring a = window.windowClass->name, b = className;
  auto lower = [](std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return towlower(c); });
    return s;
  };
  return lower(a) == lower(b);
}

// Right and bottom edges lie outside: a rectangle from 0 to 100 contains 99 but not 100.
// Neighbours never share a pixel, and an empty rectangle contains nothing.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Foreign top-level windows are represented by handles of their own, created on
// first sight and kept for the life of the process.
HWND HandleForForeign(const ForeignWindow& foreign) {
  // The lock also guards the static list. Callers must not hold it.
  std::lock_guard<std::mutex> lock(WindowsMutex());
  static std::vector<std::pair<unsigned long, HWND>> known;
  for (auto& [native, hwnd] : known) {
    if (native != foreign.native) continue;
    // A known window keeps its handle and has its rectangle and title refreshed. If the record is
    // gone, the search goes on and a new handle is added behind the old pair.
    if (auto window = FindWindowLocked(hwnd)) {
      window->rect = foreign.rect;
      window->text = foreign.title;
      return hwnd;
    }
  }
  auto window = std::make_shared<Window>();
  // SetWindowPos and DestroyWindow refuse windows with this mark, and registration keeps them out
  // of the z-order.
  window->foreign = true;
  window->native = foreign.native;
  window->rect = foreign.rect;
  window->text = foreign.title;
  window->style = WS_VISIBLE | WS_POPUP;
  HWND hwnd = RegisterWindowLocked(window);
  known.emplace_back(foreign.native, hwnd);
  return hwnd;
}

}  // namespace

namespace window_system {

// Lies below 0x20004, the first handle the registry gives out, so the two never collide.
HWND DesktopHandle() { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010)); }

}  // namespace window_system

HWND GetParent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window) return nullptr;
  // As on Windows: the parent of a child, the owner of a top-level window.
  return window->parent ? window->parent : window->owner;
}

// WS_CHILD decides which link is changed, the parent or the owner; the previous one is returned.
// The stored rectangle stays, so a child keeps its offset, now counted from the new parent.
HWND SetParent(HWND hwnd, HWND newParent) {
  HWND old;
  bool child;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto window = FindWindowLocked(hwnd);
    if (!window) return nullptr;
    old = window->parent ? window->parent : window->owner;
    child = (window->style & WS_CHILD) != 0;
    if (child)
      window->parent = newParent;
    else
      window->owner = newParent;
  }
  // Done after the lock is released, because SyncNativeOwner takes it.
  if (!child) SyncNativeOwner(hwnd);
  return old;
}

HWND GetWindow(HWND hwnd, UINT command) {
  auto window = GetWindowData(hwnd);
  if (!window) return nullptr;
  if (command == GW_OWNER) return window->owner;
  if (command == GW_CHILD) {
    auto children = ChildrenOf(hwnd);
    return children.empty() ? nullptr : children.front()->handle;
  }
  if (command == GW_ENABLEDPOPUP) {
    for (auto& other : AllWindows())
      if (other->owner == hwnd && IsWindowVisible(other->handle) && IsWindowEnabled(other->handle))
        return other->handle;
    return nullptr;
  }
  // Children are listed in order of creation, top-level windows from the top of the stack down, so
  // "next" means a later child or a lower window.
  std::vector<HWND> siblings;
  if (window->parent) {
    for (auto& child : ChildrenOf(window->parent)) siblings.push_back(child->handle);
  } else {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    siblings = ZOrderLocked();
  }
  // A message-only window is not in the z-order: it has no next or previous, though first and last
  // still answer.
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// A window without a parent has the desktop as GA_PARENT. Any flag but GA_PARENT and GA_ROOTOWNER
// gives the root.
HWND GetAncestor(HWND hwnd, UINT flags) {
  if (!IsWindow(hwnd)) return nullptr;
  if (flags == GA_PARENT) {
    auto window = GetWindowData(hwnd);
    return window && window->parent ? window->parent : GetDesktopWindow();
  }
  HWND root = RootOf(hwnd);
  // Climbs from owner to owner: for a message box owned by a dialog that the main window owns, the
  // result is the main window.
  if (flags == GA_ROOTOWNER) {
    while (HWND owner = GetWindow(root, GW_OWNER)) root = owner;
  }
  return root;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  // Climbs through the parents, so a grandchild counts. Owners do not, and a window is not its own
  // child.
  for (auto window = FindWindowLocked(hwnd); window && window->parent;
       window = FindWindowLocked(window->parent))
    if (window->parent == parent) return TRUE;
  return FALSE;
}

HWND GetDesktopWindow() { return DesktopHandle(); }

// A null or desktop parent searches the z-order from the top, HWND_MESSAGE the message-only
// windows, and any other handle its direct children.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  bool messageOnly = parent == HWND_MESSAGE;
  bool topLevel = parent == nullptr || parent == DesktopHandle();
  std::vector<std::shared_ptr<Window>> candidates;
  if (topLevel && !messageOnly) {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    for (HWND hwnd : ZOrderLocked())
      if (auto window = FindWindowLocked(hwnd)) candidates.push_back(window);
  } else {
    for (auto& window : AllWindows()) {
      if (messageOnly ? window->messageOnly : window->parent == parent)
        candidates.push_back(window);
    }
  }
  // The search begins behind childAfter. If that window is not among the candidates, none of them
  // is tested.
  bool passed = childAfter == nullptr;
  for (auto& window : candidates) {
    if (!passed) {
      passed = window->handle == childAfter;
      continue;
    }
    // Taken anew for each candidate, because title and destroying may change on other threads.
    std::lock_guard<std::mutex> lock(WindowsMutex());
    if (window->destroying) continue;
    if (ClassMatches(*window, className) &&
        (!windowName || SameText(window->text, windowName)))
      return window->handle;
  }
  // Another process's top-level window is found by its title only.
  if (topLevel && !messageOnly && windowName && Backend().IsReal()) {
    for (auto& foreign : Backend().StackedWindows())
      if (!foreign.ours && foreign.title == windowName) return HandleForForeign(foreign);
  }
  return nullptr;
}

// The point is relative to the parent. Outside the parent the result is null; inside it, with no
// child hit, it is the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  auto acceptable = [&](HWND hwnd) {
    if ((flags & CWP_SKIPINVISIBLE) && !IsWindowVisible(hwnd)) return false;
    if ((flags & CWP_SKIPDISABLED) && !IsWindowEnabled(hwnd)) return false;
    if (flags & CWP_SKIPTRANSPARENT) {
      auto window = GetWindowData(hwnd);
      if (window && (window->exStyle & WS_EX_TRANSPARENT)) return false;
    }
    return true;
  };
  if (parent == DesktopHandle()) {
    // The point is in screen coordinates: the whole stack of the screen, ours
    // merged with other clients' (the X server's order governs).
    RECT screen = Backend().ScreenRect();
    if (!Contains(screen, point)) return nullptr;
    auto fits = [&](HWND hwnd) {
      RECT rect;
      if (!GetWindowRect(hwnd, &rect) || !Contains(rect, point)) return false;
      // A hidden top-level window is passed over even when the caller did not ask for
      // CWP_SKIPINVISIBLE.
      if (!IsWindowVisible(hwnd) && !(flags & CWP_SKIPINVISIBLE)) return false;
      return acceptable(hwnd);
    };
    if (Backend().IsReal()) {
      // The first hit ends the walk, so another client's window lying over one of ours hides it
      // from the search.
      for (auto& stacked : Backend().StackedWindows()) {
        if (stacked.ours) {
          if (fits(stacked.ours)) return stacked.ours;
        } else if (Contains(stacked.rect, point)) {
          return HandleForForeign(stacked);
        }
      }
      return parent;
    }
    std::vector<HWND> ours;
    {
      std::lock_guard<std::mutex> lock(WindowsMutex());
      ours = ZOrderLocked();
    }
    for (HWND hwnd : ours)
      if (fits(hwnd)) return hwnd;
    return parent;
  }
  auto window = GetWindowData(parent);
  if (!window) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  if (!Contains(client, point)) return nullptr;
  // Nothing is known of a foreign window's children, so it answers for itself, which also ends the
  // descent in WindowFromPoint.
  if (window->foreign) return parent;
  auto children = ChildrenOf(parent);
  // Children come in order of creation and are tried backwards: where two overlap, the later one
  // wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    RECT rect;
    {
      std::lock_guard<std::mutex> lock(WindowsMutex());
      rect = (*it)->rect;
    }
    if (Contains(rect, point) && acceptable((*it)->handle)) return (*it)->handle;
  }
  return parent;
}

HWND WindowFromPoint(POINT point) {
  HWND hwnd = ChildWindowFromPointEx(DesktopHandle(), point, CWP_SKIPINVISIBLE);
  if (!hwnd || hwnd == DesktopHandle()) return nullptr;
  // Each round starts from the screen point again and goes one level deeper, for example from
  // window to panel to button, until no child is hit.
  for (;;) {
    POINT local = point;
    ScreenToClient(hwnd, &local);
    HWND child = ChildWindowFromPointEx(hwnd, local, CWP_SKIPINVISIBLE);
    if (!child || child == hwnd) return hwnd;
    hwnd = child;
  }
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
  std::vector<HWND> top;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    top = ZOrderLocked();
  }
  // The callback may destroy windows still ahead in the copy, so each is checked first. A callback
  // that returns zero stops the walk and makes the result FALSE.
  for (HWND hwnd : top)
    if (IsWindow(hwnd) && !callback(hwnd, param)) return FALSE;
  return TRUE;
}

int GetSystemMetrics(int index) {
  RECT screen = Backend().ScreenRect();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return Width(screen);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return Height(screen);
    case SM_XVIRTUALSCREEN: return screen.left;
    case SM_YVIRTUALSCREEN: return screen.top;
    // One monitor, in keeping with the single handle from MonitorFromWindow and MonitorFromPoint.
    case SM_CMONITORS: return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    // The menus of this desktop's file managers (GTK, Qt) show their pictures at
    // 16x16, where Windows gives 15: a menu picture drawn at this size is shown
    // pixel for pixel, not scaled.
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
  // Only the work area is answered; for other actions the caller's buffer stays untouched and the
  // result is FALSE.
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = Backend().WorkArea();
    return TRUE;
  }
  return FALSE;
}

// With a single monitor a fixed handle is enough. It must not be null, because GetMonitorInfoW
// refuses that and takes any other value.
HMONITOR MonitorFromWindow(HWND, DWORD) { return reinterpret_cast<HMONITOR>(1); }
HMONITOR MonitorFromPoint(POINT, DWORD) { return reinterpret_cast<HMONITOR>(1); }

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (!monitor || !info) return FALSE;
  info->rcMonitor = Backend().ScreenRect();
  info->rcWork = Backend().WorkArea();
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

namespace {
std::mutex dpiMutex;
// Zero means that nothing was injected and the backend's DPI counts. Guarded by dpiMutex.
UINT injectedDpi = 0;
}  // namespace

UINT GetDpiForSystem() {
  {
    std::lock_guard<std::mutex> lock(dpiMutex);
    if (injectedDpi) return injectedDpi;
  }
  return Backend().Dpi();
}

UINT GetDpiForWindow(HWND hwnd) { return IsWindow(hwnd) ? GetDpiForSystem() : 0; }

void InjectDpiChange(UINT dpi) {
  // Must be read before the new value is stored, or old and new would be the same and nothing
  // would scale.
  UINT old = GetDpiForSystem();
  {
    std::lock_guard<std::mutex> lock(dpiMutex);
    injectedDpi = dpi;
  }
  DeliverDpiChange(old, dpi);
}

namespace window_system {

// Goes to the windows in the z-order, not to children. A zero old value is replaced because the
// scaling divides by it.
void DeliverDpiChange(UINT old, UINT dpi) {
  if (old == 0) old = USER_DEFAULT_SCREEN_DPI;
  std::vector<HWND> top;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    top = ZOrderLocked();
  }
  for (HWND hwnd : top) {
    // The event thread tells every window and waits for none of them.
    RunOnWindowThread(hwnd, [hwnd, old, dpi] {
      // This may run after DeliverDpiChange has returned, hence the captures by value and the
      // check that the window still exists. From 96 to 144 DPI, an 800x600 window at 100,100 is
      // offered 1200x900 at the same corner. The window is not resized here; that is left to its
      // procedure.
      RECT rect;
      if (!GetWindowRect(hwnd, &rect)) return;
      // The suggested rectangle keeps the top-left corner and scales the size.
      RECT suggested{rect.left, rect.top,
                     rect.left + static_cast<LONG>(Width(rect) * static_cast<long long>(dpi) / old),
                     rect.top + static_cast<LONG>(Height(rect) * static_cast<long long>(dpi) / old)};
      SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    });
  }
}

}  // namespace window_system

bool HasDisplay() { return Backend().IsReal(); }
