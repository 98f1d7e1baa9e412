// The table of windows and of window classes.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/lasterror.h"

namespace window_system {

namespace {

// Holds the windows, their stacking order and the window classes behind one mutex. Functions whose
// names end in Locked, and ScreenRectOf, expect the caller to hold it; GetWindowData, AllWindows,
// ChildrenOf, RootOf and others take it themselves and must not be called with it held. A window
// enters by RegisterWindowLocked and leaves by UnregisterWindowLocked, but its record lives on as
// long as someone keeps a shared pointer. The stacking order runs from top to bottom and takes in
// windows that have no parent and are neither message-only nor foreign when registered.
struct Registry {
  std::mutex mutex;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> zOrder;
  // Keyed by name and instance: as on Windows, two modules may register one
  // class name, and each module's windows keep its own window procedure.
  std::map<std::pair<std::wstring, HINSTANCE>, std::shared_ptr<WindowClass>> classes;
};

Registry& TheRegistry() {
  // Never destroyed: threads may still look windows up while the process exits.
  static auto* registry = new Registry();
  return *registry;
}

// Class names are compared without regard to case. Only the key is lowered; the class keeps the
// spelling it was registered with.
std::wstring ClassKey(const std::wstring& name) {
  std::wstring key = name;
  std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return towlower(c); });
  return key;
}

using ClassTable = decltype(Registry::classes);

// The class registered by this instance, else one registered by another: a
// caller naming no instance, or another one, still finds a class shared by name
// (Windows finds global and system classes that way).
ClassTable::iterator FindClassLocked(const std::wstring& name, HINSTANCE instance) {
  auto& classes = TheRegistry().classes;
  auto key = ClassKey(name);
  auto exact = classes.find({key, instance});
  if (exact != classes.end()) return exact;
  // The map sorts by name and then by instance, so this lands on the first entry of the name. If
  // there is none, it lands on the next name or the end, hence the check of the key.
  auto first = classes.lower_bound({key, nullptr});
  return first != classes.end() && first->first.first == key ? first : classes.end();
}

}  // namespace

std::mutex& WindowsMutex() { return TheRegistry().mutex; }

std::shared_ptr<Window> FindWindowLocked(HWND hwnd) {
  auto& windows = TheRegistry().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second;
}

// The lock covers the lookup alone. The pointer keeps the record alive, but the window may be
// unregistered as soon as this returns.
std::shared_ptr<Window> GetWindowData(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  return FindWindowLocked(hwnd);
}

unsigned long NativeOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  return window ? window->native : 0;
}

// The reference may be used only while the mutex is held. Code that sends messages or calls back
// works on a copy.
std::vector<HWND>& ZOrderLocked() { return TheRegistry().zOrder; }

std::vector<std::shared_ptr<Window>> AllWindows() {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  return AllWindowsLocked();
}

std::vector<std::shared_ptr<Window>> AllWindowsLocked() {
  std::vector<std::shared_ptr<Window>> all;
  for (auto& [hwnd, window] : TheRegistry().windows) all.push_back(window);
  // The hash map has no useful order. Handles only grow, so sorting by them gives the order of
  // creation.
  std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a->handle < b->handle; });
  return all;
}

// Direct children only, as a snapshot in order of creation. DestroyTree can therefore destroy them
// while walking the list.
std::vector<std::shared_ptr<Window>> ChildrenOf(HWND parent) {
  std::vector<std::shared_ptr<Window>> children;
  for (auto& window : AllWindows())
    if (window->parent == parent) children.push_back(window);
  return children;
}

// A child's rectangle is relative to its parent, so each ancestor's corner is added. A button at
// 10,10 in a panel at 20,30 in a window at 100,100 comes out at 130,140. A parent that is gone
// ends the sum.
RECT ScreenRectOf(const Window& window) {
  RECT rect = window.rect;
  for (HWND parent = window.parent; parent;) {
    auto up = FindWindowLocked(parent);
    if (!up) break;
    rect.left += up->rect.left;
    rect.right += up->rect.left;
    rect.top += up->rect.top;
    rect.bottom += up->rect.top;
    parent = up->parent;
  }
  return rect;
}

// Follows parents, not owners. If a parent is no longer registered, the last window found counts
// as the root; an unknown handle gives null.
HWND RootOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  while (window && window->parent) {
    auto up = FindWindowLocked(window->parent);
    if (!up) break;
    window = up;
  }
  return window ? window->handle : nullptr;
}

std::shared_ptr<WindowClass> FindClass(const std::wstring& name, HINSTANCE instance) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto it = FindClassLocked(name, instance);
  return it == TheRegistry().classes.end() ? nullptr : it->second;
}

HWND RegisterWindowLocked(const std::shared_ptr<Window>& window) {
  // Handles are counted up and not used again, so an old handle does not come to mean a newer
  // window. The counter is guarded by the mutex the caller holds.
  static ULONG_PTR next = 0x20000;  // the desktop window is 0x10010
  next += 4;
  window->handle = reinterpret_cast<HWND>(next);
  TheRegistry().windows[window->handle] = window;
  // A new top-level window starts at the front, which is the top of the stack.
  if (!window->parent && !window->messageOnly && !window->foreign)
    TheRegistry().zOrder.insert(TheRegistry().zOrder.begin(), window->handle);
  return window->handle;
}

void UnregisterWindowLocked(HWND hwnd) {
  TheRegistry().windows.erase(hwnd);
  auto& z = TheRegistry().zOrder;
  z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// Clears away a thread's windows without sending WM_DESTROY or WM_NCDESTROY, unlike DestroyWindow.
void DropWindowsOfThread(DWORD threadId) {
  std::vector<std::shared_ptr<Window>> dropped;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    for (auto& [hwnd, window] : TheRegistry().windows)
      if (window->threadId == threadId && !window->foreign) dropped.push_back(window);
    // Done in a second loop, since erasing from the map while walking it would invalidate the
    // iterator. The release below then runs without the lock.
    for (auto& window : dropped) UnregisterWindowLocked(window->handle);
  }
  for (auto& window : dropped) {
    ForgetWindowInInputState(window->handle);
    if (window->native) Backend().DestroyNative(window->native);
    ReleaseSurface(*window);
  }
}

}  // namespace window_system

using namespace window_system;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto& classes = TheRegistry().classes;
  std::pair key{ClassKey(wc->lpszClassName), wc->hInstance};
  auto it = classes.find(key);
  // Registering the same name and instance again changes nothing: the first registration stays,
  // with its window procedure.
  if (it == classes.end()) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = wc->lpszClassName;
    windowClass->style = wc->style;
    windowClass->proc = wc->lpfnWndProc;
    windowClass->instance = wc->hInstance;
    windowClass->icon = wc->hIcon;
    windowClass->cursor = wc->hCursor;
    windowClass->background = wc->hbrBackground;
    it = classes.emplace(key, windowClass).first;
  }
  // The atom only has to be non-zero and stable per name.
  return static_cast<ATOM>(0xC000 + std::distance(classes.begin(), it) % 0x3FFF);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  // Checked here because the fields are read before RegisterClassExW can test anything.
  if (!wc) return 0;
  WNDCLASSEXW ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className) return FALSE;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto& classes = TheRegistry().classes;
  // Lookup, check for use and removal happen under one lock, so no window can be registered with
  // the class in between.
  auto it = FindClassLocked(className, instance);
  if (it == classes.end()) return FALSE;
  for (auto& [hwnd, window] : TheRegistry().windows)
    if (window->windowClass == it->second) return FALSE;  // still in use, as on Windows
  classes.erase(it);
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out) {
  auto windowClass = className ? FindClass(className, instance) : nullptr;
  if (!windowClass || !out) return FALSE;
  out->style = windowClass->style;
  out->lpfnWndProc = windowClass->proc;
  out->hInstance = windowClass->instance;
  out->hIcon = windowClass->icon;
  out->hCursor = windowClass->cursor;
  out->hbrBackground = windowClass->background;
  // This is the caller's own pointer, valid as long as the caller keeps the string, and spelled as
  // the caller wrote it.
  out->lpszClassName = className;
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
  auto window = GetWindowData(hwnd);
  if (!window || !buffer || maxCount <= 0) return 0;
  std::wstring name = window->windowClass ? window->windowClass->name : L"";
  // One place is kept for the terminator, which the result does not count: "Button" in a buffer of
  // 4 becomes "But" and returns 3. A foreign window gives an empty string and 0.
  int count = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
  std::copy_n(name.begin(), count, buffer);
  buffer[count] = 0;
  return count;
}
