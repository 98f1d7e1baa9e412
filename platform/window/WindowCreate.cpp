// Creating and destroying windows, with the messages Windows sends on the way.
#include <algorithm>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace {

// Builds a window as a shared record, enters it in the registry, gives a top-level one a native
// window when the backend is real, and then sends the creation messages: WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE. Destruction takes owned windows first, then the
// window and its children depth first, and ends by releasing input state, queued messages,
// registry entry, native window and surface. A window procedure may destroy its window while
// handling a message, so creation asks the registry again before going on. The registry mutex is
// held in short blocks that end before a message is sent.
constexpr DWORD kErrorCannotFindClass = 1407;

// Overlapped windows with default positions cascade; default sizes take three
// quarters of the screen. Popups default to nothing, as on Windows.
RECT DefaultPlacement(DWORD style, bool child, int x, int y, int width, int height) {
  // The step is taken before use: with the screen's corner at 0,0 the first window lands at 26,26,
  // the seventh at 182,182 and the eighth back at 0,0.
  static int cascade = 0;
  bool popup = (style & WS_POPUP) != 0;
  RECT screen = Backend().ScreenRect();
  // A default x decides for both coordinates; the y passed with it is ignored.
  if (x == CW_USEDEFAULT) {
    if (popup || child) {
      x = 0;
      y = 0;
    } else {
      cascade = (cascade + 1) % 8;
      x = screen.left + 26 * cascade;
      y = screen.top + 26 * cascade;
    }
  }
  // The width decides for the height in the same way. A 1920x1080 screen gives 1440x810.
  if (width == CW_USEDEFAULT) {
    if (popup || child) {
      width = 0;
      height = 0;
    } else {
      width = Width(screen) * 3 / 4;
      height = Height(screen) * 3 / 4;
    }
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// The window is looked up again after WM_SIZE, because its handler may have destroyed it. The
// position sent is the stored one, which for a child is relative to its parent.
void SendSizeAndMove(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, PointParam(client.right, client.bottom));
  auto window = GetWindowData(hwnd);
  if (!window) return;
  LONG x, y;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    x = window->rect.left;
    y = window->rect.top;
  }
  SendMessageW(hwnd, WM_MOVE, 0, PointParam(x, y));
}

// Ends a window's life. The caller's shared pointer keeps the record usable after it leaves the
// registry. The native id is taken out and zeroed under the lock, so that the native window is
// destroyed once, with the lock released.
void FinalRelease(const std::shared_ptr<Window>& window) {
  ForgetWindowInInputState(window->handle);
  RemoveMessagesOf(window->handle);
  unsigned long native;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    UnregisterWindowLocked(window->handle);
    native = window->native;
    window->native = 0;
  }
  if (native) Backend().DestroyNative(native);
  ReleaseSurface(*window);
}

// The caller must have set destroying on the window. A parent gets WM_DESTROY before its children
// and WM_NCDESTROY after them, so its procedure can still reach them in the first and finds them
// gone in the second.
void DestroyTree(const std::shared_ptr<Window>& window) {
  CallProc(window, WM_DESTROY, 0, 0);
  for (auto& child : ChildrenOf(window->handle)) {
    {
      std::lock_guard<std::mutex> lock(WindowsMutex());
      // This child's own destruction is already under way; a second pass would repeat its messages
      // and its release.
      if (child->destroying) continue;
      child->destroying = true;
    }
    DestroyTree(child);
  }
  CallProc(window, WM_NCDESTROY, 0, 0);
  FinalRelease(window);
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  auto windowClass = className ? FindClass(className, instance) : nullptr;
  if (!windowClass) {
    SetLastError(kErrorCannotFindClass);
    return nullptr;
  }
  auto window = std::make_shared<Window>();
  window->windowClass = windowClass;
  window->proc = windowClass->proc;
  window->queue = CurrentQueue();
  window->threadId = CurrentThreadId();
  window->messageOnly = parent == HWND_MESSAGE;
  // WS_CHILD without a parent does not make a child: such a window is handled as top-level.
  bool child = (style & WS_CHILD) && parent && !window->messageOnly;
  if (child && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (child) {
    window->parent = parent;
    // For a child the menu argument carries the control's id.
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parent && !window->messageOnly) {
    // Ownership is between top-level windows, so a control passed as parent stands for its root.
    window->owner = RootOf(parent);
  }
  // Visibility waits for ShowWindow at the end; with the bit set now, SetWindowPos would take the
  // window for one already shown. The procedure still sees the requested style in CREATESTRUCTW.
  window->style = style & ~WS_VISIBLE;
  window->exStyle = exStyle;
  window->acceptFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
  window->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  window->text = windowName ? windowName : L"";
  window->instance = instance;
  window->rect = DefaultPlacement(style, child, x, y, width, height);
  HWND hwnd;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    // Parent, messageOnly and foreign must be settled by now: registration reads them to decide on
    // a place in the z-order.
    hwnd = RegisterWindowLocked(window);
  }
  if (!child && !window->messageOnly && Backend().IsReal()) {
    unsigned long native = Backend().CreateNative(hwnd, window->rect, style, exStyle, window->text);
    {
      std::lock_guard<std::mutex> lock(WindowsMutex());
      window->native = native;
    }
    if (window->owner) SyncNativeOwner(hwnd);
  }

  CREATESTRUCTW create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = window->messageOnly ? HWND_MESSAGE : parent;
  create.x = window->rect.left;
  create.y = window->rect.top;
  create.cx = Width(window->rect);
  create.cy = Height(window->rect);
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  auto createParam = reinterpret_cast<LPARAM>(&create);

  if (!SendMessageW(hwnd, WM_NCCREATE, 0, createParam)) {
    // The procedure may have destroyed the window itself, in which case everything has been
    // released already.
    if (IsWindow(hwnd)) {
      SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
      FinalRelease(window);
    }
    return nullptr;
  }
  // The procedure works on a copy and its answer is not taken over: the client area stays the
  // whole window.
  RECT frame = window->rect;
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&frame));
  // Unlike a refused WM_NCCREATE, this goes through the full destruction, WM_DESTROY included.
  if (SendMessageW(hwnd, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, window->id),
                 reinterpret_cast<LPARAM>(hwnd));
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  if (!window || window->foreign) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    // A handler that calls DestroyWindow again during WM_DESTROY ends here instead of recursing.
    if (window->destroying) return TRUE;
    window->destroying = true;
  }
  // Owned windows of this thread go first, as on Windows.
  for (auto& other : AllWindows())
    if (other->owner == hwnd && other->threadId == CurrentThreadId()) DestroyWindow(other->handle);
  // Owned windows still left belong to other threads. They live on, but must not keep the handle
  // of a dead owner.
  for (auto& other : AllWindows()) {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    if (other->owner == hwnd) other->owner = nullptr;
  }
  if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
  DestroyTree(window);
  return TRUE;
}

// The desktop has no record in the table, so it is answered by its handle. A window being
// destroyed counts as valid until FinalRelease unregisters it.
BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (hwnd == DesktopHandle()) return TRUE;
  return GetWindowData(hwnd) ? TRUE : FALSE;
}
