// The window system's shared state: windows, classes, per-thread queues and the
// display backend. Internal to platform/window.
//
// Locking: one process-wide mutex (WindowsMutex) guards the window table and every
// field of every window; each queue has its own mutex for its messages. Neither is
// ever held while a window procedure runs, and the window mutex is never taken while
// a queue mutex is held.
#pragma once

#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace window_system {

using Clock = std::chrono::steady_clock;

struct ThreadQueue;

struct WindowClass {
  std::wstring name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  DWORD threadId = 0;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  bool messageOnly = false;
  bool foreign = false;  // another X client's top-level window
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect;  // screen for top-level windows, parent client for children
  std::wstring text;
  LONG_PTR userData = 0;
  std::map<std::wstring, HANDLE> properties;  // SetPropW's table
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  bool topmost = false;
  bool destroying = false;
  bool minimized = false;
  bool maximized = false;
  // Hidden because its owner was minimised: it comes back with the owner.
  bool hiddenWithOwner = false;
  HWND activeBeforeMinimized = nullptr;  // of its family, given the input back on restore
  RECT restoreRect;
  bool acceptFiles = false;
  // Painting: top-level windows keep their picture; children draw into it.
  cairo_surface_t* surface = nullptr;
  bool invalid = false;
  RECT invalidRect;
  bool eraseBackground = false;
  // Native side (X11 window id, 0 headless).
  unsigned long native = 0;
  bool nativeMapped = false;
  unsigned nativeMoves = 0;  // moves and resizes sent to the server
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue mutex
  std::shared_ptr<ThreadQueue> sender;  // none when nobody waits for the answer
  std::function<void()> task;           // run in place of a message when set
};

// Raw input waits in the queue in screen coordinates; it becomes a client or
// non-client message only when taken, after the window's hit test.
struct QueuedMessage {
  MSG msg;
  bool rawMouse = false;
  bool rawKey = false;
  wchar_t character = 0;  // what TranslateMessage turns a raw key into
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<QueuedMessage> posted;
  std::vector<Timer> timers;
  unsigned long long generation = 0;  // bumped by everything that may end a wait
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  // Owner-thread only (no lock).
  int handlingSent = 0;
  MSG lastMessage;
  wchar_t pendingCharacter = 0;
  HWND pendingCharacterWindow = nullptr;
  UINT pendingCharacterKey = 0;
  bool pendingCharacterSystem = false;

  void Notify();  // call with mutex held
};

// ---- registry ------------------------------------------------------------------------
std::mutex& WindowsMutex();
// Locked look-up; null for a handle that is not (or no longer) a window.
std::shared_ptr<Window> FindWindowLocked(HWND hwnd);
std::shared_ptr<Window> GetWindowData(HWND hwnd);
// The X window of a window; 0 for none (a child, a headless window, a handle gone).
unsigned long NativeOf(HWND hwnd);
// Top-level windows of this process, topmost first (window mutex held).
std::vector<HWND>& ZOrderLocked();
std::vector<std::shared_ptr<Window>> AllWindows();
std::vector<std::shared_ptr<Window>> AllWindowsLocked();
std::vector<std::shared_ptr<Window>> ChildrenOf(HWND parent);
RECT ScreenRectOf(const Window& window);  // window mutex held
HWND RootOf(HWND hwnd);
std::shared_ptr<WindowClass> FindClass(const std::wstring& name, HINSTANCE instance);
HWND RegisterWindowLocked(const std::shared_ptr<Window>& window);
void UnregisterWindowLocked(HWND hwnd);
// Drops every window of a thread that ends without destroying them.
void DropWindowsOfThread(DWORD threadId);
HWND DesktopHandle();

// ---- queues --------------------------------------------------------------------------
DWORD CurrentThreadId();
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam,
                 LPARAM lParam);
// Queues raw input for the owner thread of a window (any thread may call it).
void PostInput(HWND hwnd, const QueuedMessage& input);
// Runs the task on the owner thread of a window, as that thread handles sent
// messages: at once when called there, else without waiting for it. State
// changes other threads tell a window about go this way, so that a busy or
// stuck thread holds up nobody but itself; the task checks that what it tells
// is still true when it runs.
void RunOnWindowThread(HWND hwnd, std::function<void()> task);
// Wakes the owner thread of a window so it looks for paint work.
void WakeOwner(const Window& window);
void RemoveMessagesOf(HWND hwnd);
DWORD TickNow();

// ---- stacking of owned windows ----------------------------------------------------------
// Tells the display which window owns a top-level window (WM_TRANSIENT_FOR).
void SyncNativeOwner(HWND hwnd);
// Puts the visible windows a top-level window owns (and theirs) right above it, in
// our stacking and on the screen: without a window manager nobody else does.
void KeepOwnedAbove(HWND owner);

// ---- modal windows ----------------------------------------------------------------------
// Another program's window (a dialog we started) holds the input of a top-level window
// of ours, which is disabled meanwhile; 0 forgets it.
void SetForeignModal(HWND owner, unsigned long native);
// A button pressed on a disabled top-level window brings forward the window that holds
// its input (a dialog it owns, or another program's shown for it), as on Windows.
void RaiseModalOf(HWND disabled);
// The keyboard given to a disabled top-level window (a window manager's Alt+Tab) goes on
// to another program's dialog shown for it. Our own dialogs need no such step: the
// keys go to the window with the focus, which stays theirs.
void PassFocusToForeignModal(HWND disabled);

// ---- painting ----------------------------------------------------------------------------
void EnsureSurface(Window& window);  // window mutex held
void ReleaseSurface(Window& window);
void InvalidateLocked(Window& window, const RECT* rect);
HWND FindPaintWindow(DWORD threadId, HWND filter);
cairo_surface_t* SnapshotScreenImage(const RECT& area);  // caller destroys

// ---- input state and mouse routing ---------------------------------------------------
void SetKeyDown(int virtualKey, bool down);
// Lets go of the modifier keys the device reports as not held: their release may
// have gone to no window of ours (the window with the focus was hidden meanwhile).
void ReleaseModifiersNotHeld(bool shift, bool control, bool alt);
// Brings GetKeyState up to date with an input message being taken.
void ApplyInputToKeyState(const QueuedMessage& entry);
void SetCursorPosition(POINT point);
POINT CachedCursorPosition();  // the last known position, without asking the server
// Turns a raw mouse entry into the message a window procedure receives; false when
// it is swallowed (a move loop took it).
bool TranslateRawMouse(QueuedMessage& entry);
HWND CaptureWindow();
void ForgetWindowInInputState(HWND hwnd);
bool MoveSizeLoopActive();
// Runs the modal loop in which the pointer moves (HTCAPTION) or sizes the window,
// until the left button is released.
void RunMoveSizeLoop(HWND hwnd, int hitTest, POINT start);
// Raw input from the display (or injected): routed to the captured window, or the
// deepest window under the point (topLevel when known), or the focus window.
void RouteMouse(HWND topLevel, POINT screen, UINT message, SHORT wheelDelta);
void RouteKey(HWND hint, int virtualKey, bool down, wchar_t character);
// Text an input method composed: one WM_CHAR a character to the focus window.
void RouteComposedText(const std::wstring& text);
void SetPointerNative(unsigned long native);
void OffsetRectBy(RECT& r, LONG dx, LONG dy);
// The input method composes for the focus window when it has a context: told after
// every change of focus or context.
void InputMethodFocusChanged();
void ForgetInputContextOf(HWND hwnd);
// The X server moved the input focus to another client.
void FocusLostToOtherClient();
void ForgetFocusOf(HWND hwnd);

// Sends WM_DPICHANGED to every top-level window (the display's DPI changed).
void DeliverDpiChange(UINT oldDpi, UINT newDpi);
// The pointer left this process's windows.
void PointerLeftWindows();
// Set while the backend applies a position the server reports, so that it is not
// sent back to the server.
extern thread_local bool applyingServerGeometry;
// Posted by the event thread when the server moved or sized a window: the owner
// thread applies it (wParam: ServerGeometryPosition, lParam: width and height, 16
// bits each), so that the event thread never waits for a busy owner. A number in
// the range Windows keeps for itself, so no program's own message can match it.
constexpr UINT kServerGeometryMessage = 0x03F0;
// The window's count of moves and resizes sent to the server. The count goes up
// only once the request's number is known to the backend, so a count read before a
// report is checked against the latest request is never newer than that check.
unsigned NativeMovesOf(HWND hwnd);
// x and y, 16 bits each, and above them the window's count of moves read when the
// report came in.
WPARAM ServerGeometryPosition(unsigned moves, int x, int y);
// False once the program has moved or sized the window after the report came in:
// the server answers that newer request, and the report is out of date.
bool ServerGeometryIsCurrent(HWND hwnd, WPARAM position);

// ---- clipboard, for the display backend ---------------------------------------------
// The text this process has put on the clipboard, as UTF-8; false when it has none.
bool ClipboardTextForServing(std::string* utf8);
void ClipboardTakenByOtherClient();

// ---- shared helpers -------------------------------------------------------------------
inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }
inline LPARAM PointParam(LONG x, LONG y) { return MAKELPARAM(static_cast<SHORT>(x), static_cast<SHORT>(y)); }

}  // namespace window_system
