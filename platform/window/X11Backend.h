// The X11 display: one Xlib connection (XInitThreads) shared by every thread, one
// X window per top-level window, and one thread that reads the server's events and
// turns them into window messages. Internal to platform/window.
//
// Locking: Xlib's own display lock. The event thread takes events under it and
// handles them after releasing it, because handling may send messages to threads
// that are themselves waiting to use the display.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DisplayBackend.h"

namespace window_system {

class X11Backend : public DisplayBackend {
 public:
  explicit X11Backend(Display* display);

  bool IsReal() const override { return true; }
  unsigned long CreateNative(HWND hwnd, const RECT& rect, DWORD style, DWORD exStyle,
                             const std::wstring& title) override;
  void DestroyNative(unsigned long native) override;
  void ShowNative(unsigned long native, bool show, bool activate) override;
  bool CanIconify() override;
  void IconifyNative(unsigned long native) override;
  void MoveNative(unsigned long native, const RECT& rect) override;
  void RaiseNative(unsigned long native, bool topmost) override;
  void SetTitle(unsigned long native, const std::wstring& title) override;
  void SetOwner(unsigned long native, unsigned long ownerNative) override;
  void ActivateNative(unsigned long native) override;
  unsigned long WindowOfProcess(long processId) override;
  void SetInputFocus(unsigned long native) override;
  void SetInputMethodTarget(unsigned long native, POINT spot) override;
  void Present(unsigned long native, cairo_surface_t* picture, const RECT& area) override;
  cairo_surface_t* ReadNativePixels(unsigned long native, int width, int height) override;
  RECT ScreenRect() override;
  RECT WorkArea() override;
  UINT Dpi() override;
  cairo_surface_t* GrabScreen(const RECT& area) override;
  std::vector<ForeignWindow> StackedWindows() override;
  void SetCursorShape(unsigned long native, int cursorId) override;
  bool QueryPointer(POINT* point) override;
  void WarpPointer(POINT point) override;
  void GrabPointer(unsigned long native, bool grab) override;
  void ClaimClipboard() override;
  bool ReadClipboardText(std::string* utf8) override;

 private:
  struct Atoms;
  struct DropState {
    ::Window source = 0;
    ::Window target = 0;  // our X window the drag is over
    bool offersUriList = false;
    HWND acceptor = nullptr;
    POINT point;
  };

  Atom Intern(const char* name);
  HWND HwndOf(::Window native);
  void EventLoop();
  void Handle(XEvent& event);
  void HandleButton(const XButtonEvent& event, bool press);
  void HandleKey(XKeyEvent& event, bool press);
  void HandleConfigure(const XConfigureEvent& event);
  void HandleMap(const XMapEvent& event);
  void HandleUnmap(const XUnmapEvent& event);
  bool WindowManagerRuns();
  // The first 32-bit items of a window's property; empty when it is not set.
  std::vector<long> Cardinals(::Window window, const char* name, long count);
  bool IsIconicOnServer(::Window native);
  void NoteStateRequest(::Window native);
  // Asks a window manager to add a state (_NET_WM_STATE_ABOVE, ..._FULLSCREEN) to
  // the window, or to take it away.
  void AskForState(::Window native, const char* state, bool add);
  // Writes the states the window should have into its _NET_WM_STATE (read by a window
  // manager when the window is mapped). Called with the display locked.
  void WriteStates(::Window native);
  // A topmost window placed over the whole screen asks to be full screen: window
  // managers keep panels and task bars above other windows, even topmost ones.
  void FollowFullScreen(::Window native);
  void HandleExpose(const XExposeEvent& event);
  void HandleFocusOut(::Window from);
  void HandleClientMessage(const XClientMessageEvent& event);
  void HandleSelectionRequest(const XSelectionRequestEvent& event);
  void HandleDropData(const XSelectionEvent& event);
  void HandleResourceChange();
  void SendDndMessage(::Window to, Atom type, long l1, long l2, long l3, long l4);
  cairo_surface_t* ReadImage(::Window drawable, int x, int y, int width, int height);
  UINT ReadXftDpi();
  void Wake();

  // The input method (XIM), in X11InputMethod.cpp. Every call into it is made on the
  // event thread (the constructor's first opening aside, before that thread runs):
  // Xlib waits for the input method's answers by reading events, which only that
  // thread does.
  struct InputMethodTarget {
    unsigned long native = 0;
    POINT spot{};
  };
  void OpenInputMethod();
  void ForgetInputMethod();
  void ApplyInputMethodTarget();
  // A key event that carries text the input method composed.
  bool TakeComposedText(XKeyEvent& event);
  static void InputMethodAppeared(Display* display, XPointer backend, XPointer);
  static void InputMethodGone(XIM inputMethod, XPointer backend, XPointer);

  Display* display_;
  ::Window root_;
  int screen_;
  ::Window selectionOwner_ = 0;  // holds the CLIPBOARD selection for us
  // Never shown: the client leader and window group of every top-level window, which
  // tells a window manager that they are one program's.
  ::Window leader_ = 0;
  std::map<std::string, Atom> atoms_;
  std::mutex mutex_;  // guards the maps below and the DPI
  std::map<::Window, HWND> windows_;
  std::set<::Window> mapped_;
  std::set<::Window> framed_;  // put in a frame by a window manager
  std::set<::Window> focusWhenMapped_;
  // Each window's recent moves and resizes, the latest last, with the request number
  // of the latest: a ConfigureNotify that the server made up to handling it reports
  // nothing newer than the window knows, and a window manager's report of an earlier
  // place is its late answer to a request since superseded.
  struct GeometryRequests {
    unsigned long latestSerial = 0;
    std::deque<RECT> places;
  };
  std::map<::Window, GeometryRequests> geometryRequests_;
  // The request number of each window's latest map, withdraw or iconify: a map or
  // unmap the server reports from before it was made by the program, not by a window
  // manager acting for the user.
  std::map<::Window, unsigned long> stateRequests_;
  // Windows kept above the others. A window manager forgets that when a window is
  // withdrawn, and may do so after the window was mapped again: each map asks anew.
  std::set<::Window> topmost_;
  std::set<::Window> fullScreen_;
  std::map<::Window, RECT> places_;  // where each window was last placed
  std::map<int, Cursor> cursors_;
  DropState drop_;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  int wakePipe_[2] = {-1, -1};
  InputMethodTarget wantedInputTarget_;          // guarded by mutex_
  std::vector<::Window> windowsWithoutInput_;    // destroyed, guarded by mutex_
  XIM inputMethod_ = nullptr;                    // event thread only, as the rest
  XIMStyle inputStyle_ = 0;
  XFontSet inputFontSet_ = nullptr;
  std::map<::Window, XIC> inputContexts_;
  InputMethodTarget appliedInputTarget_;
  bool inputMethodGone_ = false;  // its server ended: wait for the next
  std::thread eventThread_;
};

}  // namespace window_system
