// Keyboard and mouse input: key state, the cursor, mouse capture, routing raw input
// to windows, and the hit test that turns it into client or non-client messages.
#include <array>
#include <atomic>
#include <cstdlib>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/input.h"

using namespace window_system;

namespace {

// Turns device input into window messages in two stages. RouteMouse and RouteKey run when input
// arrives: they update the device state, choose a target window and post an entry marked as raw.
// TranslateRawMouse later does the hit test, activation and double-click detection and rewrites
// the entry for its window. The key tables, cursor, capture and tracking share inputMutex, which
// is not recursive, so it is released before a message is sent or a function that locks it is
// called. The state of a move or size drag is per thread instead.
std::mutex inputMutex;
// 0x80 down, 0x01 toggled. The async state follows the device; the state that
// GetKeyState reports follows the input messages as their thread takes them.
std::array<BYTE, 256> keyState{};
std::array<BYTE, 256> messageKeyState{};
POINT cursorPosition;
HWND captureWindow = nullptr;
HWND trackedLeaveWindow = nullptr;
HWND trackedHoverWindow = nullptr;
UINT hoverTimeMs = 400;
constexpr UINT_PTR kHoverTimer = 0xFFFF0A01;  // reserved; callers use small ids
HCURSOR currentCursor = nullptr;
unsigned long pointerNative = 0;  // the native window the pointer is over
unsigned long shapedNative = 0;   // the native window the current shape was set on

constexpr DWORD kDoubleClickMs = 500;

// The last press that could begin a double click. A cleared record has a null window and matches
// nothing, so after a double click a third quick press counts as a single one again.
struct ClickMemory {
  HWND hwnd = nullptr;
  UINT message = 0;
  DWORD time = 0;
  POINT point;
};

// One drag of a caption or border. The start point and start rectangle stay fixed for the whole
// drag, and each move is computed from them, so clamping at one step does not distort the next.
struct MoveSizeState {
  bool active = false;
  HWND hwnd = nullptr;
  int hit = HTCAPTION;
  POINT start;
  RECT startRect;
};
thread_local MoveSizeState moveSize;

// Goes down one level per pass, converting from the screen point afresh because every window has
// its own client origin. It ends when no child, or only the window itself, lies at the point.
HWND DeepestChildAt(HWND top, POINT screen) {
  HWND hwnd = top;
  for (;;) {
    POINT local = screen;
    ScreenToClient(hwnd, &local);
    HWND child = ChildWindowFromPointEx(hwnd, local, CWP_SKIPINVISIBLE);
    if (!child || child == hwnd) return hwnd;
    hwnd = child;
  }
}

// The target is the window that now gets the mouse, or null when the pointer has left them.
// Tracking is cleared before the message is posted, so one request yields at most one
// WM_MOUSELEAVE. Hover tracking of another window ends without a message.
void TrackLeave(HWND target) {
  HWND leave = nullptr;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (trackedHoverWindow && trackedHoverWindow != target) trackedHoverWindow = nullptr;
    if (trackedLeaveWindow && trackedLeaveWindow != target) {
      leave = trackedLeaveWindow;
      trackedLeaveWindow = nullptr;
    }
  }
  if (leave) PostMessageW(leave, WM_MOUSELEAVE, 0, 0);
}

WORD MouseKeyFlags();

// WM_MOUSEHOVER once the pointer has rested on the tracked window for the hover
// time; tracking then ends, as on Windows.
void HoverElapsed(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // Timers repeat, so this one is stopped first, even when tracking has been cancelled or moved to
  // another window in the meantime.
  KillTimer(hwnd, id);
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (trackedHoverWindow != hwnd) return;
    trackedHoverWindow = nullptr;
  }
  POINT point = CachedCursorPosition();
  ScreenToClient(hwnd, &point);
  PostMessageW(hwnd, WM_MOUSEHOVER, MouseKeyFlags(), PointParam(point.x, point.y));
}

// Setting the timer again under the same id restarts its countdown. Since RouteMouse calls this on
// each move, HoverElapsed runs only after a full hover time without movement.
void RestartHover(HWND target) {
  HWND hover;
  UINT time;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    hover = trackedHoverWindow;
    time = hoverTimeMs;
  }
  if (hover && hover == target) SetTimer(hover, kHoverTimer, time, HoverElapsed);
}

// Reads the device table, not the message table, so the flags describe the moment the input
// arrived. InjectMouseEvent updates the key first: a left press therefore includes MK_LBUTTON and
// its release does not.
WORD MouseKeyFlags() {
  std::lock_guard<std::mutex> lock(inputMutex);
  WORD flags = 0;
  if (keyState[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keyState[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keyState[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (keyState[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keyState[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

void TrackMoveSize(const QueuedMessage& entry) {
  POINT now = entry.msg.pt;
  if (entry.msg.message == WM_MOUSEMOVE) {
    LONG dx = now.x - moveSize.start.x, dy = now.y - moveSize.start.y;
    RECT r = moveSize.startRect;
    switch (moveSize.hit) {
      case HTCAPTION: OffsetRectBy(r, dx, dy); break;
      default:
        // A corner passes one horizontal and one vertical test. The clamps keep the window at
        // least 1 pixel in size: with edges at 100 and 300, dragging the left one by 250 gives
        // min(350, 299) = 299, and the right edge stays put.
        if (moveSize.hit == HTLEFT || moveSize.hit == HTTOPLEFT || moveSize.hit == HTBOTTOMLEFT)
          r.left = std::min(r.left + dx, r.right - 1);
        if (moveSize.hit == HTRIGHT || moveSize.hit == HTTOPRIGHT || moveSize.hit == HTBOTTOMRIGHT)
          r.right = std::max(r.right + dx, r.left + 1);
        if (moveSize.hit == HTTOP || moveSize.hit == HTTOPLEFT || moveSize.hit == HTTOPRIGHT)
          r.top = std::min(r.top + dy, r.bottom - 1);
        if (moveSize.hit == HTBOTTOM || moveSize.hit == HTBOTTOMLEFT ||
            moveSize.hit == HTBOTTOMRIGHT)
          r.bottom = std::max(r.bottom + dy, r.top + 1);
    }
    // The zero width and height are ignored because of SWP_NOSIZE.
    if (moveSize.hit == HTCAPTION)
      SetWindowPos(moveSize.hwnd, nullptr, r.left, r.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWindowPos(moveSize.hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (entry.msg.message == WM_LBUTTONUP) {
    moveSize.active = false;
  }
}

}  // namespace

namespace window_system {

void OffsetRectBy(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

namespace {
void UpdateKeys(std::array<BYTE, 256>& state, int virtualKey, bool down) {
  if (virtualKey <= 0 || virtualKey > 255) return;
  auto set = [&](int key) {
    // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone.
    // Starting at 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press
    // 0x80.
    if (down && !(state[key] & 0x80)) state[key] ^= 0x01;
    state[key] = static_cast<BYTE>((state[key] & 0x01) | (down ? 0x80 : 0));
  };
  set(virtualKey);
  // The side-specific keys also drive the generic one.
  if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT) set(VK_SHIFT);
  if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL) set(VK_CONTROL);
  if (virtualKey == VK_LMENU || virtualKey == VK_RMENU) set(VK_MENU);
}
}  // namespace

void SetKeyDown(int virtualKey, bool down) {
  std::lock_guard<std::mutex> lock(inputMutex);
  UpdateKeys(keyState, virtualKey, down);
}

// Corrects modifiers that the table shows as down although the caller reports them up. It never
// presses a key, and masking with 0x01 keeps the toggle state.
void ReleaseModifiersNotHeld(bool shift, bool control, bool alt) {
  struct Modifier {
    bool held;
    int keys[3];
  };
  const Modifier modifiers[] = {{shift, {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}},
                                {control, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}},
                                {alt, {VK_MENU, VK_LMENU, VK_RMENU}}};
  std::lock_guard<std::mutex> lock(inputMutex);
  for (const Modifier& modifier : modifiers) {
    if (modifier.held || !(keyState[modifier.keys[0]] & 0x80)) continue;
    // The release never became a message, so the threads' view lets go too.
    for (int key : modifier.keys) {
      keyState[key] &= 0x01;
      messageKeyState[key] &= 0x01;
    }
  }
}

// Must see an entry before TranslateRawMouse rewrites its message and clears rawMouse. An entry
// that is not raw leaves key at 0, which UpdateKeys rejects, so posted messages do not change what
// GetKeyState reports.
void ApplyInputToKeyState(const QueuedMessage& entry) {
  int key = 0;
  bool down = false;
  if (entry.rawKey) {
    key = static_cast<int>(entry.msg.wParam);
    down = entry.msg.message == WM_KEYDOWN || entry.msg.message == WM_SYSKEYDOWN;
  } else if (entry.rawMouse) {
    switch (entry.msg.message) {
      case WM_LBUTTONDOWN: key = VK_LBUTTON; down = true; break;
      case WM_LBUTTONUP: key = VK_LBUTTON; break;
      case WM_RBUTTONDOWN: key = VK_RBUTTON; down = true; break;
      case WM_RBUTTONUP: key = VK_RBUTTON; break;
      case WM_MBUTTONDOWN: key = VK_MBUTTON; down = true; break;
      case WM_MBUTTONUP: key = VK_MBUTTON; break;
      default: return;
    }
  }
  std::lock_guard<std::mutex> lock(inputMutex);
  UpdateKeys(messageKeyState, key, down);
}

void SetCursorPosition(POINT point) {
  std::lock_guard<std::mutex> lock(inputMutex);
  cursorPosition = point;
}

POINT CachedCursorPosition() {
  std::lock_guard<std::mutex> lock(inputMutex);
  return cursorPosition;
}

HWND CaptureWindow() {
  std::lock_guard<std::mutex> lock(inputMutex);
  return captureWindow;
}

// Capture ends here without WM_CAPTURECHANGED, unlike in ReleaseCapture. A running drag is not
// touched, because RunMoveSizeLoop checks the window on each pass.
void ForgetWindowInInputState(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (captureWindow == hwnd) captureWindow = nullptr;
    if (trackedLeaveWindow == hwnd) trackedLeaveWindow = nullptr;
    if (trackedHoverWindow == hwnd) trackedHoverWindow = nullptr;
  }
  ForgetInputContextOf(hwnd);
  ForgetFocusOf(hwnd);
  InputMethodFocusChanged();
}

bool MoveSizeLoopActive() { return moveSize.active; }

void PointerLeftWindows() {
  TrackLeave(nullptr);
  SetPointerNative(0);
}

void SetPointerNative(unsigned long native) {
  std::lock_guard<std::mutex> lock(inputMutex);
  pointerNative = native;
}

void RouteMouse(HWND topLevel, POINT screen, UINT message, SHORT wheelDelta) {
  SetCursorPosition(screen);
  // A capturing window gets the input wherever the pointer is, and the checks for disabled windows
  // below do not apply to it.
  HWND target = CaptureWindow();
  if (!target) {
    // Without a top-level window from the caller, the one under the point is looked up. Input over
    // the desktop's foreign windows is dropped.
    if (!topLevel) {
      topLevel = ChildWindowFromPointEx(DesktopHandle(), screen, CWP_SKIPINVISIBLE);
      auto window = GetWindowData(topLevel);
      if (!window || window->foreign) topLevel = nullptr;
    }
    if (!topLevel) return;
    target = DeepestChildAt(topLevel, screen);
    // Input to a disabled window (the owner of a modal dialog, and everything in
    // it) is dropped when it arrives, not when it is taken: the dialog may be gone
    // by then. A button pressed on it brings the dialog forward.
    if (!IsWindowEnabled(topLevel)) {
      if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) RaiseModalOf(topLevel);
      return;
    }
    if (!IsWindowEnabled(target)) return;
  }
  if (message == WM_MOUSEMOVE) {
    TrackLeave(target);
    RestartHover(target);
  }
  QueuedMessage entry;
  entry.msg.hwnd = target;
  entry.msg.message = message;
  WORD flags = MouseKeyFlags();
  // The wheel distance goes in the high word as 16 bits, so -120 is stored as 0xFF88 and the
  // receiver must read it as signed.
  entry.msg.wParam = message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL
                         ? MAKEWPARAM(flags, static_cast<WORD>(wheelDelta))
                         : flags;
  entry.msg.lParam = PointParam(screen.x, screen.y);
  entry.msg.pt = screen;
  entry.msg.time = TickNow();
  entry.rawMouse = true;
  PostInput(target, entry);
}

void RouteKey(HWND hint, int virtualKey, bool down, wchar_t character) {
  // Has to be read before SetKeyDown changes the table, since it tells a repeat from a first
  // press. The table is updated even if no window takes the key.
  bool wasDown = GetAsyncKeyState(virtualKey) < 0;
  SetKeyDown(virtualKey, down);
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) target = hint;
  if (!target || !IsWindowEnabled(target) || !IsWindowEnabled(RootOf(target))) return;
  bool alt = GetAsyncKeyState(VK_MENU) < 0;
  bool control = GetAsyncKeyState(VK_CONTROL) < 0;
  // Alt together with Control stays an ordinary key, which keeps AltGr combinations out of the
  // system messages. Alt is also tested by its key code, because on its release the table already
  // shows it as up.
  bool system = (alt && !control) || virtualKey == VK_MENU || virtualKey == VK_F10;
  if (!down && virtualKey == VK_MENU) system = true;
  QueuedMessage entry;
  entry.msg.hwnd = target;
  entry.msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  entry.msg.wParam = static_cast<WPARAM>(virtualKey);
  // The low part is a repeat count of 1; the bits above tell Alt, previously down, and release.
  // Releasing a held key without Alt gives 0xC0000001, which the cast through LONG sign-extends
  // where LPARAM is wider.
  DWORD bits = 1;
  if (alt) bits |= 1u << 29;
  if (wasDown) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  entry.msg.lParam = static_cast<LPARAM>(static_cast<LONG>(bits));
  entry.msg.time = TickNow();
  entry.rawKey = true;
  GetCursorPos(&entry.msg.pt);
  // Only presses carry a character: printable ones here, and Enter, Backspace, Tab and Escape
  // below. Other control characters are left out.
  if (down && character >= 0x20 && character != 0x7F) entry.character = character;
  if (down && (character == L'\r' || character == L'\b' || character == L'\t' || character == 0x1B))
    entry.character = character;
  PostInput(target, entry);
}

// Posts one WM_CHAR for each wchar_t without touching the key tables. There is no hint window as
// in RouteKey, so text is dropped when nothing has the focus or is active.
void RouteComposedText(const std::wstring& text) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target || !IsWindowEnabled(target) || !IsWindowEnabled(RootOf(target))) return;
  for (wchar_t character : text) {
    QueuedMessage entry;
    entry.msg.hwnd = target;
    entry.msg.message = WM_CHAR;
    entry.msg.wParam = static_cast<WPARAM>(character);
    entry.msg.lParam = 1;
    entry.msg.time = TickNow();
    entry.msg.pt = CachedCursorPosition();
    PostInput(target, entry);
  }
}

// Returns false when the entry must go no further: its window is gone, or a drag on this thread
// has used it up.
bool TranslateRawMouse(QueuedMessage& entry) {
  HWND hwnd = entry.msg.hwnd;
  if (!IsWindow(hwnd)) return false;
  if (moveSize.active) {
    TrackMoveSize(entry);
    return false;
  }
  UINT message = entry.msg.message;
  POINT screen = entry.msg.pt;
  bool wheel = message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL;
  int hit = HTCLIENT;
  // With capture the hit test and WM_SETCURSOR are skipped and the hit stays HTCLIENT. The window
  // then gets client coordinates even for points outside it, where they can be negative.
  if (CaptureWindow() != hwnd) {
    hit = static_cast<int>(SendMessageW(hwnd, WM_NCHITTEST, 0, PointParam(screen.x, screen.y)));
    // The handler of the message just sent may have destroyed the window.
    if (!IsWindow(hwnd)) return false;
    if (!wheel)
      SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, message));
  }
  bool buttonDown = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                    message == WM_MBUTTONDOWN;
  if (buttonDown) {
    HWND root = RootOf(hwnd);
    auto window = GetWindowData(root);
    // Activation comes before the button message is delivered, and the window can refuse it by its
    // style or its answer to WM_MOUSEACTIVATE.
    if (window && !(window->exStyle & WS_EX_NOACTIVATE) && GetActiveWindow() != root &&
        SendMessageW(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                     MAKELPARAM(hit, message)) != 3 /* MA_NOACTIVATE */)
      SetActiveWindow(root);
    // A second press soon after the first, at the same place, is a double click
    // for classes that ask for them (and always on the caption).
    thread_local ClickMemory last;
    auto owner = GetWindowData(hwnd);
    bool wantsDouble = hit != HTCLIENT ||
                       (owner && owner->windowClass && (owner->windowClass->style & CS_DBLCLKS));
    // Presses at 1000 and 1400 ms, 3 pixels apart, make a double click (400 <= 500, 3 <= 4). The
    // unsigned subtraction stays right when the tick count wraps. Comparing messages keeps a left
    // and a right press from pairing up.
    bool isDouble = wantsDouble && last.hwnd == hwnd && last.message == message &&
                    entry.msg.time - last.time <= kDoubleClickMs &&
                    std::abs(last.point.x - screen.x) <= 4 && std::abs(last.point.y - screen.y) <= 4;
    if (isDouble) {
      message += 2;  // WM_xBUTTONDBLCLK
      last = ClickMemory{};
    } else {
      last = ClickMemory{hwnd, message, entry.msg.time, screen};
    }
  }
  if (wheel) {
    entry.msg.message = message;
    return true;  // wheel messages carry screen coordinates
  }
  if (hit == HTCLIENT) {
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    entry.msg.message = message;
    entry.msg.lParam = PointParam(client.x, client.y);
  } else {
    // Client and non-client mouse messages run in the same order, so one offset of 0x160 converts
    // them: WM_LBUTTONDOWN, 0x201, becomes 0xA1, WM_NCLBUTTONDOWN.
    entry.msg.message = message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    entry.msg.wParam = static_cast<WPARAM>(hit);
    entry.msg.lParam = PointParam(screen.x, screen.y);
  }
  entry.rawMouse = false;
  return true;
}

void RunMoveSizeLoop(HWND hwnd, int hitTest, POINT start) {
  // A drag cannot nest, and none starts if the messages taken so far already show the button
  // released.
  if (moveSize.active || GetKeyState(VK_LBUTTON) >= 0) return;
  moveSize.active = true;
  moveSize.hwnd = hwnd;
  moveSize.hit = hitTest;
  moveSize.start = start;
  GetWindowRect(hwnd, &moveSize.startRect);
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // Capture keeps moves and the final button release coming to this window when the pointer is
  // outside it.
  SetCapture(hwnd);
  while (moveSize.active && IsWindow(hwnd)) {
    MSG msg;
    // Zero means WM_QUIT was taken. It is posted again so that the outer message loop ends as
    // well.
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Needed when the loop ended by WM_QUIT or the window's destruction; otherwise later mouse input
  // on this thread would still be treated as a drag.
  moveSize.active = false;
  ReleaseCapture();
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace window_system

namespace {
SHORT StateOf(const std::array<BYTE, 256>& table, int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  std::lock_guard<std::mutex> lock(inputMutex);
  BYTE state = table[static_cast<size_t>(virtualKey)];
  // A held key fills the high byte, which makes the result negative, so callers can test for < 0.
  // State 0x81 becomes 0xFF81 and state 0x01 becomes 1.
  return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}
}  // namespace

SHORT GetKeyState(int virtualKey) { return StateOf(messageKeyState, virtualKey); }

SHORT GetAsyncKeyState(int virtualKey) {
  // Drops the toggle bit and leaves only the sign bit.
  return static_cast<SHORT>(StateOf(keyState, virtualKey) & 0x8000);
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  POINT server;
  // Comes before the lock because SetCursorPosition takes the same mutex. If the query fails, the
  // cached position is returned.
  if (Backend().IsReal() && Backend().QueryPointer(&server)) SetCursorPosition(server);
  std::lock_guard<std::mutex> lock(inputMutex);
  *point = cursorPosition;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetCursorPosition(POINT{x, y});
  if (Backend().IsReal()) Backend().WarpPointer(POINT{x, y});
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  // Only the shared system cursors exist; they are their IDC_ numbers.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name));
}

// Undoes the cast in LoadCursorW; a null cursor gives 0.
int CursorShapeId(HCURSOR cursor) {
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(cursor) & 0xFFFF);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  unsigned long native;
  bool apply;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    old = currentCursor;
    currentCursor = cursor;
    native = pointerNative;
    // X keeps a shape per window: a window the pointer newly entered needs it too.
    apply = native && (old != cursor || shapedNative != native);
    if (apply) shapedNative = native;
  }
  if (apply) Backend().SetCursorShape(native, CursorShapeId(cursor));
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lock(inputMutex);
  return currentCursor;
}

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    old = captureWindow;
    captureWindow = hwnd;
  }
  // Sent once the new capture is in place, so a handler that calls GetCapture sees the new window.
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  if (hwnd) {
    if (auto root = GetWindowData(RootOf(hwnd)); root && root->native)
      Backend().GrabPointer(root->native, true);
  }
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    old = captureWindow;
    // Cleared before WM_CAPTURECHANGED goes out, so a handler that releases again finds nothing to
    // do.
    captureWindow = nullptr;
  }
  if (old) {
    if (auto root = GetWindowData(RootOf(old)); root && root->native)
      Backend().GrabPointer(root->native, false);
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track) return FALSE;
  bool startHover = false;
  {
    std::lock_guard<std::mutex> lock(inputMutex);
    // A query only fills in the caller's structure. If both kinds are tracked, the window tracked
    // for leaving is the one reported.
    if (track->dwFlags & TME_QUERY) {
      track->dwFlags = (trackedLeaveWindow ? TME_LEAVE : 0) | (trackedHoverWindow ? TME_HOVER : 0);
      track->hwndTrack = trackedLeaveWindow ? trackedLeaveWindow : trackedHoverWindow;
      track->dwHoverTime = hoverTimeMs;
      return TRUE;
    }
    bool cancel = (track->dwFlags & TME_CANCEL) != 0;
    if (track->dwFlags & TME_LEAVE) {
      if (!cancel)
        trackedLeaveWindow = track->hwndTrack;
      else if (trackedLeaveWindow == track->hwndTrack)
        trackedLeaveWindow = nullptr;
    }
    if (track->dwFlags & TME_HOVER) {
      if (!cancel) {
        trackedHoverWindow = track->hwndTrack;
        hoverTimeMs = track->dwHoverTime == HOVER_DEFAULT || track->dwHoverTime == 0 ? 400 : track->dwHoverTime;
        startHover = true;
      } else if (trackedHoverWindow == track->hwndTrack) {
        trackedHoverWindow = nullptr;
      }
    }
  }
  // Starts the countdown at once, so a pointer that is already at rest still produces a hover. It
  // waits until the lock is gone because RestartHover takes it.
  if (startHover) RestartHover(track->hwndTrack);
  return TRUE;
}

void InjectKeyEvent(int virtualKey, bool down, wchar_t character) {
  RouteKey(nullptr, virtualKey, down, character);
}

void InjectMouseEvent(POINT screen, int button, bool down) {
  static const UINT downMessages[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static const int buttonKeys[] = {0, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON};
  if (button >= 1 && button <= 3) {
    SetKeyDown(buttonKeys[button], down);
    // Each release message is its press message plus 1.
    RouteMouse(nullptr, screen, downMessages[button] + (down ? 0 : 1), 0);
  } else if (button == 4 || button == 5) {
    // Buttons 4 and 5 are wheel steps up and down. Only the press counts, or each step would
    // scroll twice.
    if (down) RouteMouse(nullptr, screen, WM_MOUSEWHEEL, button == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
  } else {
    RouteMouse(nullptr, screen, WM_MOUSEMOVE, 0);
  }
}
