// The event thread: X events become mouse, wheel, key, focus, move and paint
// messages for the threads that own the windows.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "X11Backend.h"
#include "platform/gdi.h"
#include "platform/input.h"

namespace window_system {

namespace {

struct KeyMapping {
  KeySym keysym;
  int virtualKey;
};

// Keys that have no letter or digit of their own.
constexpr KeyMapping kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},          {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},    {XK_Escape, VK_ESCAPE},    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},        {XK_Next, VK_NEXT},        {XK_End, VK_END},
    {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},        {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},        {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},      {XK_Shift_L, VK_LSHIFT},   {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_LCONTROL}, {XK_Control_R, VK_RCONTROL}, {XK_Alt_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},        {XK_Meta_L, VK_LMENU},     {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},       {XK_Menu, VK_APPS},        {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
    {XK_Print, VK_SNAPSHOT},     {XK_minus, VK_OEM_MINUS},  {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
    {XK_semicolon, VK_OEM_1},    {XK_grave, VK_OEM_3},      {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
    {XK_KP_Add, VK_ADD},         {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Divide, VK_DIVIDE},   {XK_KP_Decimal, VK_DECIMAL},
};

int VirtualKeyOf(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>('0' + (keysym - XK_0));
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<int>(VK_F1 + (keysym - XK_F1));
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (keysym - XK_KP_0));
  for (auto& mapping : kKeys)
    if (mapping.keysym == keysym) return mapping.virtualKey;
  return 0;
}

// The generic key Windows reports in wParam for the side-specific ones.
int GenericKey(int virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return virtualKey;
  }
}

// An event's state is that of the modifiers just before it; Alt is Mod1 on every
// keyboard map a server starts with.
void ReleaseModifiersNotHeld(unsigned int state) {
  window_system::ReleaseModifiersNotHeld(state & ShiftMask, state & ControlMask, state & Mod1Mask);
}

}  // namespace

void X11Backend::EventLoop() {
  int fd = ConnectionNumber(display_);
  for (;;) {
    ApplyInputMethodTarget();
    // One event at a time: the input method puts the keys it hands back at the head
    // of the queue, and they must come before the next key read.
    XEvent event;
    XLockDisplay(display_);
    const bool pending = XPending(display_) > 0;
    if (pending) XNextEvent(display_, &event);
    XUnlockDisplay(display_);
    if (pending) {
      if (!XFilterEvent(&event, None)) Handle(event);
      continue;
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    poll(fds, wakePipe_[0] >= 0 ? 2 : 1, 100);
    char drained[64];
    if (wakePipe_[0] >= 0)
      while (read(wakePipe_[0], drained, sizeof drained) > 0) {
      }
  }
}

void X11Backend::Handle(XEvent& event) {
  switch (event.type) {
    case ButtonPress: HandleButton(event.xbutton, true); break;
    case ButtonRelease: HandleButton(event.xbutton, false); break;
    case MotionNotify: {
      SetPointerNative(event.xmotion.window);
      RouteMouse(HwndOf(event.xmotion.window), POINT{event.xmotion.x_root, event.xmotion.y_root},
                 WM_MOUSEMOVE, 0);
      break;
    }
    case EnterNotify: SetPointerNative(event.xcrossing.window); break;
    case LeaveNotify:
      if (event.xcrossing.mode == NotifyNormal) PointerLeftWindows();
      break;
    case KeyPress:
      if (!TakeComposedText(event.xkey)) HandleKey(event.xkey, true);
      break;
    case KeyRelease: HandleKey(event.xkey, false); break;
    case FocusIn: {
      // Given by a window manager, also at the end of its keyboard grab (Alt+Tab).
      const XFocusChangeEvent& focus = event.xfocus;
      HWND hwnd = HwndOf(focus.window);
      if (hwnd && focus.mode != NotifyGrab && focus.detail != NotifyInferior && focus.detail != NotifyPointer &&
          !IsWindowEnabled(hwnd))
        PassFocusToForeignModal(hwnd);
      break;
    }
    case FocusOut:
      if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer)
        HandleFocusOut(event.xfocus.window);
      break;
    case ConfigureNotify: HandleConfigure(event.xconfigure); break;
    case Expose: HandleExpose(event.xexpose); break;
    case MapNotify: HandleMap(event.xmap); break;
    case UnmapNotify: HandleUnmap(event.xunmap); break;
    case ReparentNotify: {
      std::lock_guard<std::mutex> lock(mutex_);
      if (event.xreparent.parent == root_)
        framed_.erase(event.xreparent.window);
      else
        framed_.insert(event.xreparent.window);
      break;
    }
    case ClientMessage: HandleClientMessage(event.xclient); break;
    case SelectionRequest: HandleSelectionRequest(event.xselectionrequest); break;
    case SelectionClear:
      if (event.xselectionclear.selection == Intern("CLIPBOARD")) ClipboardTakenByOtherClient();
      break;
    case SelectionNotify: HandleDropData(event.xselection); break;
    case PropertyNotify:
      if (event.xproperty.window == root_ && event.xproperty.atom == Intern("RESOURCE_MANAGER"))
        HandleResourceChange();
      break;
    default: break;
  }
}

void X11Backend::HandleButton(const XButtonEvent& event, bool press) {
  ReleaseModifiersNotHeld(event.state);
  HWND hwnd = HwndOf(event.window);
  POINT point{event.x_root, event.y_root};
  static const int buttonKeys[] = {0, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON};
  static const UINT downMessages[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  if (event.button >= 1 && event.button <= 3) {
    SetKeyDown(buttonKeys[event.button], press);
    RouteMouse(hwnd, point, downMessages[event.button] + (press ? 0 : 1), 0);
  } else if (press && event.button >= 4 && event.button <= 7) {
    bool vertical = event.button <= 5;
    SHORT delta = (event.button == 4 || event.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
    RouteMouse(hwnd, point, vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, delta);
  }
}

void X11Backend::HandleKey(XKeyEvent& event, bool press) {
  ReleaseModifiersNotHeld(event.state);
  char text[16] = {};
  KeySym keysym = 0;
  int length = XLookupString(&event, text, sizeof text - 1, &keysym, nullptr);
  // The virtual key is that of the unshifted key, as on Windows.
  KeySym base = XLookupKeysym(&event, 0);
  int virtualKey = VirtualKeyOf(base ? base : keysym);
  if (!virtualKey) return;
  wchar_t character = 0;
  if (press && length == 1) character = static_cast<wchar_t>(static_cast<unsigned char>(text[0]));
  if (press && keysym >= 0x100 && keysym < 0x1000000 && length != 1) character = 0;
  if (keysym >= 0x1000100 && keysym <= 0x110FFFF) character = static_cast<wchar_t>(keysym - 0x1000000);
  int generic = GenericKey(virtualKey);
  if (generic != virtualKey) SetKeyDown(virtualKey, press);
  RouteKey(HwndOf(event.window), generic, press, character);
}

void X11Backend::HandleFocusOut(::Window from) {
  // Only the active window's loss is a loss. The event thread runs behind: a closed
  // dialog's report of losing the focus arrives after the window shown next has
  // become active, and must not take that window's activation away.
  HWND active = GetActiveWindow();
  if (!active || HwndOf(from) != GetAncestor(active, GA_ROOT)) return;
  ::Window focus;
  int revert;
  XLockDisplay(display_);
  XGetInputFocus(display_, &focus, &revert);
  XUnlockDisplay(display_);
  // Focus moving between our own windows is not a loss.
  if (!HwndOf(focus)) FocusLostToOtherClient();
}

void X11Backend::HandleConfigure(const XConfigureEvent& event) {
  HWND hwnd = HwndOf(event.window);
  if (!hwnd) return;
  // Read before anything else: a move the program makes from here on outdates this report.
  const unsigned moves = NativeMovesOf(hwnd);
  RECT rect;
  if (!GetWindowRect(hwnd, &rect)) return;
  int x = event.x, y = event.y;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto request = geometryRequests_.find(event.window);
    // The server's answer to our own latest move or resize, or to an earlier one, tells
    // nothing new: the window's rectangle already holds what was asked, or something
    // newer. The event thread runs behind, and taking a stale place back would put the
    // window where the server no longer has it, so that clicks miss. Only a change made
    // after our latest request (a window manager's) is taken over.
    if (request != geometryRequests_.end() && event.serial <= request->second.latestSerial) return;
    // Inside a window manager's frame the server's own report gives the place in the
    // frame, and the manager reports the place on the screen itself (ICCCM 4.1.5): such
    // a report tells the size only. Asking the server where the window is now would
    // read a frame in the middle of being set up or moved.
    const bool placeKnown = event.send_event || !framed_.count(event.window);
    if (!placeKnown) {
      x = rect.left;
      y = rect.top;
    }
    // A window manager answers each request when it gets to it, and the number of a
    // report it sends tells only how far the server has read our own requests: its
    // answer to an earlier request arrives after a newer one has gone out. A report of
    // a place we asked for before the latest is that late answer.
    if (request != geometryRequests_.end()) {
      auto& places = request->second.places;
      // From the latest back: a window restored to where it was asks for that place again.
      auto answered = std::find_if(places.rbegin(), places.rend(), [&](const RECT& place) {
        // The server holds a zero-sized window as 1 x 1.
        return (!placeKnown || (place.left == event.x && place.top == event.y)) &&
               std::max<LONG>(Width(place), 1) == event.width && std::max<LONG>(Height(place), 1) == event.height;
      });
      if (answered != places.rend()) {
        const bool late = answered != places.rbegin();
        // What was asked before the answered request is answered too, or never will be.
        places.erase(places.begin(), answered.base() - 1);
        if (late) return;
      }
    }
  }
  if (rect.left == x && rect.top == y && rect.right - rect.left == event.width &&
      rect.bottom - rect.top == event.height)
    return;
  // Zero-sized windows exist as 1 x 1 on the server; that is not a change.
  LONG width = rect.right - rect.left == 0 ? 0 : event.width;
  LONG height = rect.bottom - rect.top == 0 ? 0 : event.height;
  // The window's count of moves goes along: a move the program makes before this
  // report is applied supersedes it.
  PostMessageW(hwnd, kServerGeometryMessage, ServerGeometryPosition(moves, x, y), MAKELPARAM(width, height));
}

void X11Backend::HandleMap(const XMapEvent& event) {
  bool focus, beforeLatestRequest, topmost, fullScreen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mapped_.insert(event.window);
    focus = focusWhenMapped_.erase(event.window) > 0;
    topmost = topmost_.count(event.window) > 0;
    fullScreen = fullScreen_.count(event.window) > 0;
    auto request = stateRequests_.find(event.window);
    beforeLatestRequest = request != stateRequests_.end() && event.serial < request->second;
  }
  if (topmost) {
    XLockDisplay(display_);
    AskForState(event.window, "_NET_WM_STATE_ABOVE", true);
    if (fullScreen) AskForState(event.window, "_NET_WM_STATE_FULLSCREEN", true);
    XRaiseWindow(display_, event.window);
    XFlush(display_);
    XUnlockDisplay(display_);
  }
  if (focus) SetInputFocus(event.window);
  // A minimised window that the window manager maps again was restored by the user
  // (a task bar, a pager, an activation request): the window hears it as from the
  // system menu, and brings back what it owns.
  HWND hwnd = HwndOf(event.window);
  if (hwnd && !beforeLatestRequest && IsIconic(hwnd)) PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void X11Backend::HandleUnmap(const XUnmapEvent& event) {
  bool beforeLatestRequest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mapped_.erase(event.window);
    auto request = stateRequests_.find(event.window);
    beforeLatestRequest = request != stateRequests_.end() && event.serial < request->second;
  }
  HWND hwnd = HwndOf(event.window);
  if (!hwnd || beforeLatestRequest || IsIconic(hwnd) || !IsWindowVisible(hwnd) || !IsIconicOnServer(event.window)) return;
  // The window manager iconified a shown window for the user: the family it belongs
  // to is minimised as a whole, through its first owner.
  PostMessageW(GetAncestor(hwnd, GA_ROOTOWNER), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void X11Backend::HandleExpose(const XExposeEvent& event) {
  HWND hwnd = HwndOf(event.window);
  if (!hwnd) return;
  auto window = GetWindowData(hwnd);
  if (!window) return;
  cairo_surface_t* surface = nullptr;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    if (window->surface) surface = cairo_surface_reference(window->surface);
  }
  RECT area{event.x, event.y, event.x + event.width, event.y + event.height};
  if (!surface) {
    // Never painted: ask the window for it.
    InvalidateRect(hwnd, &area, TRUE);
    return;
  }
  cairo_surface_flush(surface);
  Present(event.window, surface, area);
  cairo_surface_destroy(surface);
}

void X11Backend::HandleClientMessage(const XClientMessageEvent& event) {
  HWND hwnd = HwndOf(event.window);
  if (event.message_type == Intern("WM_PROTOCOLS")) {
    if (hwnd && static_cast<Atom>(event.data.l[0]) == Intern("WM_DELETE_WINDOW"))
      PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  Atom type = event.message_type;
  if (type == Intern("XdndEnter")) {
    DropState state;
    state.source = static_cast<::Window>(event.data.l[0]);
    state.target = event.window;
    Atom uriList = Intern("text/uri-list");
    if (event.data.l[1] & 1) {
      // More than three types: the source lists them in a property.
      Atom actual;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      XLockDisplay(display_);
      if (XGetWindowProperty(display_, state.source, Intern("XdndTypeList"), 0, 1024, False, XA_ATOM,
                             &actual, &format, &count, &after, &data) == Success && data) {
        auto* types = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
          if (types[i] == uriList) state.offersUriList = true;
      }
      if (data) XFree(data);
      XUnlockDisplay(display_);
    } else {
      for (int i = 2; i <= 4; ++i)
        if (static_cast<Atom>(event.data.l[i]) == uriList) state.offersUriList = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    drop_ = state;
  } else if (type == Intern("XdndPosition")) {
    POINT point{static_cast<LONG>((event.data.l[2] >> 16) & 0xFFFF), static_cast<LONG>(event.data.l[2] & 0xFFFF)};
    HWND acceptor = nullptr;
    bool offers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      offers = drop_.offersUriList;
    }
    if (hwnd && offers) {
      // The window under the point, or its nearest ancestor, that accepts files.
      // The search starts at our window the message came to: the drag icon of the
      // source may be the topmost window under the pointer.
      HWND under = hwnd;
      for (;;) {
        POINT local = point;
        ScreenToClient(under, &local);
        HWND child = ChildWindowFromPointEx(under, local, CWP_SKIPINVISIBLE);
        if (!child || child == under) break;
        under = child;
      }
      for (HWND at = under; at; at = GetParent(at)) {
        if (GetWindowLongPtrW(at, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
          acceptor = at;
          break;
        }
        if (!(GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD)) break;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      drop_.acceptor = acceptor;
      drop_.point = point;
      drop_.target = event.window;
    }
    SendDndMessage(static_cast<::Window>(event.data.l[0]), Intern("XdndStatus"), acceptor ? 1 : 0, 0, 0,
                   acceptor ? static_cast<long>(Intern("XdndActionCopy")) : 0);
  } else if (type == Intern("XdndLeave")) {
    std::lock_guard<std::mutex> lock(mutex_);
    drop_ = DropState{};
  } else if (type == Intern("XdndDrop")) {
    HWND acceptor;
    ::Window source = static_cast<::Window>(event.data.l[0]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      acceptor = drop_.acceptor;
    }
    if (!acceptor) {
      SendDndMessage(source, Intern("XdndFinished"), 0, 0, 0, 0);
      return;
    }
    XLockDisplay(display_);
    XConvertSelection(display_, Intern("XdndSelection"), Intern("text/uri-list"), Intern("ZROCR_DROP"),
                      event.window, static_cast<Time>(event.data.l[2]));
    XFlush(display_);
    XUnlockDisplay(display_);
  }
}

void X11Backend::SendDndMessage(::Window to, Atom type, long l1, long l2, long l3, long l4) {
  ::Window self;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    self = drop_.target;
  }
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.window = to;
  reply.xclient.message_type = type;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(self);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = l2;
  reply.xclient.data.l[3] = l3;
  reply.xclient.data.l[4] = l4;
  XLockDisplay(display_);
  XSendEvent(display_, to, False, NoEventMask, &reply);
  XFlush(display_);
  XUnlockDisplay(display_);
}

}  // namespace window_system
