// What the window system asks of a display: native top-level windows, putting their
// pictures on the screen, and the screen itself. Two implementations: X11 (when
// DISPLAY names a server that answers) and headless (everything in memory, when
// ZROCR_HEADLESS=1 asks for it).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "WindowSystem.h"

namespace window_system {

// A visible top-level window as the X server stacks it: another client's, or one
// of ours (then `ours` is its handle).
struct ForeignWindow {
  unsigned long native = 0;
  RECT rect;
  std::wstring title;
  HWND ours = nullptr;
};

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual bool IsReal() const = 0;

  // Native windows (top-level, not message-only). The window mutex is not held.
  virtual unsigned long CreateNative(HWND hwnd, const RECT& rect, DWORD style, DWORD exStyle,
                                     const std::wstring& title) = 0;
  virtual void DestroyNative(unsigned long native) = 0;
  virtual void ShowNative(unsigned long native, bool show, bool activate) = 0;
  // Minimising: a window manager keeps an iconified window in its list and brings it
  // back; without one nobody could, and the window is better left where it is.
  virtual bool CanIconify() = 0;
  virtual void IconifyNative(unsigned long native) = 0;
  virtual void MoveNative(unsigned long native, const RECT& rect) = 0;
  virtual void RaiseNative(unsigned long native, bool topmost) = 0;
  virtual void SetTitle(unsigned long native, const std::wstring& title) = 0;
  // The window manager keeps an owned window above its owner (0: no owner). The
  // window may be another program's: a dialog it shows for one of ours.
  virtual void SetOwner(unsigned long native, unsigned long ownerNative) = 0;
  // Raises the window and gives it the keyboard, as a user's click on it would: through
  // the window manager when one runs. It may be another program's.
  virtual void ActivateNative(unsigned long native) = 0;
  // The visible top-level window of another program's process (a dialog we started),
  // 0 while it shows none.
  virtual unsigned long WindowOfProcess(long processId) = 0;
  virtual void SetInputFocus(unsigned long native) = 0;
  // The native window the input method composes for, and the spot in it where the
  // composition stands (0: none; keys then reach the windows as keys).
  virtual void SetInputMethodTarget(unsigned long native, POINT spot) = 0;
  // Copies part of a picture to the native window.
  virtual void Present(unsigned long native, cairo_surface_t* picture, const RECT& area) = 0;
  // The pixels the screen shows of a window, or null when it cannot tell.
  virtual cairo_surface_t* ReadNativePixels(unsigned long native, int width, int height) = 0;

  // The screen.
  virtual RECT ScreenRect() = 0;
  // The part of the screen that windows may take: without the panels a window
  // manager reserves, the whole screen without one.
  virtual RECT WorkArea() = 0;
  virtual UINT Dpi() = 0;
  // The screen's pixels in a rectangle (screen coordinates), or null.
  virtual cairo_surface_t* GrabScreen(const RECT& area) = 0;
  // The visible top-level windows of the screen, ours and others', topmost first.
  virtual std::vector<ForeignWindow> StackedWindows() = 0;

  // Pointer.
  virtual void SetCursorShape(unsigned long native, int cursorId) = 0;
  virtual bool QueryPointer(POINT* point) = 0;
  virtual void WarpPointer(POINT point) = 0;
  virtual void GrabPointer(unsigned long native, bool grab) = 0;

  // Clipboard: take ownership of the CLIPBOARD selection / read another owner's text.
  virtual void ClaimClipboard() = 0;
  virtual bool ReadClipboardText(std::string* utf8) = 0;
};

// The backend of this process, chosen on first use.
DisplayBackend& Backend();
// True when no X server answered and headless painting was not asked for: top-level
// windows cannot be shown then.
bool DisplayMissing();
DisplayBackend* CreateX11Backend();  // null when no server answers
DisplayBackend* CreateHeadlessBackend();

}  // namespace window_system
