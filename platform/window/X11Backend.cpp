// X11 windows, the screen and the pointer.
#include "X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/input.h"

namespace window_system {

namespace {

// Errors from requests on windows that went away meanwhile are expected; the
// default handler would end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Holds the Xlib display lock for a scope. It keeps a run of requests together when several
// threads use the connection, and it works only after XInitThreads. The same thread may take it
// again, which the helpers called under it rely on.
struct DisplayLock {
  explicit DisplayLock(Display* display) : display(display) { XLockDisplay(display); }
  ~DisplayLock() { XUnlockDisplay(display); }
  Display* display;
};

// An id that is not listed gets the left arrow, so there is a shape to show for every id.
unsigned int CursorGlyph(int cursorId) {
  switch (cursorId) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32646: return XC_fleur;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    default: return XC_left_ptr;
  }
}

}  // namespace

DisplayBackend* CreateX11Backend() {
  // Must come before any other Xlib call: the event thread and the calling threads share one
  // connection.
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  // Without an X server to connect to the caller gets null and has to do without this backend.
  if (!display) return nullptr;
  // The handler counts for the whole process. A failed request is therefore noticed only where its
  // return value is checked.
  XSetErrorHandler(IgnoreXError);
  return new X11Backend(display);
}

X11Backend::X11Backend(Display* display) : display_(display) {
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  // Read before the event thread starts, which may replace the value later.
  dpi_ = ReadXftDpi();
  // Property changes on the root window carry the resource database (Xft.dpi).
  XSelectInput(display_, root_, PropertyChangeMask);
  // Two tiny windows, placed off the screen and not mapped here. They exist for their ids and
  // properties, not to be seen.
  selectionOwner_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  leader_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  // The leader names itself, and says whose it is.
  XChangeProperty(display_, leader_, XInternAtom(display_, "WM_CLIENT_LEADER", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&leader_), 1);
  // Held in a long because Xlib takes 32-bit property items as longs, also where a long has 64
  // bits.
  long pid = getpid();
  XChangeProperty(display_, leader_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XClassHint classHint{const_cast<char*>("zrocr"), const_cast<char*>("ZROCR")};
  XSetClassHint(display_, leader_, &classHint);
  // Neither end blocks, so a thread that calls Wake is not held up by a full pipe. The value -1
  // marks a missing pipe, which Wake checks for.
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
  OpenInputMethod();
  XFlush(display_);
  // Started last, when the members set above are ready for the loop to use.
  eventThread_ = std::thread([this] { EventLoop(); });
  // The event thread lives as long as the process; nothing waits for it at exit.
  eventThread_.detach();
}

// Looks an atom up once and keeps it, as asking the server costs a round trip. Two threads may
// miss the same name at once; both get the same atom, so the second store changes nothing. It
// takes mutex_, so it must not be called with that held.
Atom X11Backend::Intern(const char* name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
  }
  // Never with mutex_ held: the display lock is always taken first.
  Atom atom = XInternAtom(display_, name, False);
  std::lock_guard<std::mutex> lock(mutex_);
  atoms_[name] = atom;
  return atom;
}

// Null for a window that is not ours or has been destroyed.
HWND X11Backend::HwndOf(::Window native) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(native);
  return it == windows_.end() ? nullptr : it->second;
}

unsigned long X11Backend::CreateNative(HWND hwnd, const RECT& rect, DWORD, DWORD exStyle,
                                       const std::wstring& title) {
  // The atoms are gathered first, so that the display is not kept locked through the round trips
  // of a first look-up.
  Atom deleteWindow = Intern("WM_DELETE_WINDOW");
  Atom dndAware = Intern("XdndAware");
  Atom motifHints = Intern("_MOTIF_WM_HINTS");
  Atom windowType = Intern("_NET_WM_WINDOW_TYPE");
  Atom typeUtility = Intern("_NET_WM_WINDOW_TYPE_UTILITY");
  Atom typeNormal = Intern("_NET_WM_WINDOW_TYPE_NORMAL");
  Atom pidAtom = Intern("_NET_WM_PID");
  Atom clientLeader = Intern("WM_CLIENT_LEADER");
  ::Window native;
  {
    DisplayLock lock(display_);
    XSetWindowAttributes attributes{};
    // Without a background the server does not clear exposed parts, which would flicker before the
    // picture arrives. The gravity below keeps the old pixels at the top left when the size
    // changes.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask |
                            StructureNotifyMask | FocusChangeMask;
    // X refuses a width or height of 0, so an empty rectangle becomes a window of 1 by 1.
    native = XCreateWindow(display_, root_, rect.left, rect.top,
                           static_cast<unsigned>(std::max<LONG>(rect.right - rect.left, 1)),
                           static_cast<unsigned>(std::max<LONG>(rect.bottom - rect.top, 1)), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    // Asks the window manager to send a message when the user closes the window; otherwise it
    // might cut the whole connection.
    XSetWMProtocols(display_, native, &deleteWindow, 1);
    // Our windows draw their own frame and caption.
    long hints[5] = {2 /* decorations flag */, 0, 0, 0, 0};
    // The first item says that only the decorations field counts, and the third, that field, is 0:
    // no frame. Five items are the full length of the property.
    XChangeProperty(display_, native, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    Atom type = (exStyle & WS_EX_TOOLWINDOW) ? typeUtility : typeNormal;
    XChangeProperty(display_, native, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // The version of the drag and drop protocol that other clients may speak to this window.
    long version = 5;
    XChangeProperty(display_, native, dndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    long pid = getpid();
    XChangeProperty(display_, native, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // Positions are ours to choose, also under a window manager.
    XSizeHints sizeHints{};
    // Tells the window manager that the position was chosen on purpose; it may otherwise place a
    // new window where it likes.
    sizeHints.flags = USPosition | PPosition;
    sizeHints.x = rect.left;
    sizeHints.y = rect.top;
    XSetWMNormalHints(display_, native, &sizeHints);
    XClassHint classHint{const_cast<char*>("zrocr"), const_cast<char*>("ZROCR")};
    XSetClassHint(display_, native, &classHint);
    // One program's windows: a window manager treats them as a group, and other
    // programs' dialogs made ours by their owner join their owner's family.
    XChangeProperty(display_, native, clientLeader, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&leader_), 1);
    XWMHints wmHints{};
    wmHints.flags = WindowGroupHint;
    wmHints.window_group = leader_;
    XSetWMHints(display_, native, &wmHints);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_[native] = hwnd;
    // The first place is noted here, so that FollowFullScreen has something to compare even if the
    // window is never moved.
    places_[native] = rect;
  }
  SetTitle(native, title);
  // Comes after the window is recorded and before it is mapped, so the topmost state is already in
  // its property when a window manager first looks at it.
  if (exStyle & WS_EX_TOPMOST) RaiseNative(native, true);
  return native;
}

void X11Backend::DestroyNative(unsigned long native) {
  {
    // All records go before the window does, so an event still on its way finds no HWND for it.
    // The window is put on the list for the event thread before Wake, so that the woken thread can
    // find it there.
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(native);
    mapped_.erase(native);
    framed_.erase(native);
    focusWhenMapped_.erase(native);
    geometryRequests_.erase(native);
    stateRequests_.erase(native);
    topmost_.erase(native);
    fullScreen_.erase(native);
    places_.erase(native);
    windowsWithoutInput_.push_back(native);
  }
  Wake();
  DisplayLock lock(display_);
  XDestroyWindow(display_, native);
  XFlush(display_);
}

void X11Backend::NoteStateRequest(::Window native) {
  // Called with the display locked: the number is that of the request sent next.
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest number is kept. X events carry the number of the last request the server had
  // handled, so an event with a lower one was sent before this request took effect.
  stateRequests_[native] = NextRequest(display_);
}

void X11Backend::Wake() {
  if (wakePipe_[1] < 0) return;
  const char byte = 0;
  // A full pipe already wakes the event thread.
  [[maybe_unused]] ssize_t written = write(wakePipe_[1], &byte, 1);
}

void X11Backend::ShowNative(unsigned long native, bool show, bool activate) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The server refuses the focus for a window that is not viewable yet, so the wish is noted
    // before the window is mapped.
    if (show && activate) focusWhenMapped_.insert(native);
    // Forgotten at once, without waiting for the server's notice: from here on SetInputFocus notes
    // its wish instead of sending a request that would fail.
    if (!show) mapped_.erase(native);
  }
  DisplayLock lock(display_);
  // Must stand directly before the request it is for, under the same display lock, or the number
  // noted would belong to something else.
  NoteStateRequest(native);
  if (show)
    XMapRaised(display_, native);
  else
    // Withdrawn, not only unmapped: an iconified window is unmapped already, and only
    // the synthetic notice tells the window manager to let it go.
    XWithdrawWindow(display_, native, screen_);
  XFlush(display_);
}

bool X11Backend::CanIconify() { return WindowManagerRuns(); }

void X11Backend::IconifyNative(unsigned long native) {
  DisplayLock lock(display_);
  NoteStateRequest(native);
  XIconifyWindow(display_, native, screen_);
  XFlush(display_);
}

// Asked afresh each time, so a window manager that starts or ends while the program runs is
// noticed. That costs round trips to the server, so it does not belong in a tight loop.
bool X11Backend::WindowManagerRuns() {
  // A window manager that follows EWMH names a window of its own on the root, and
  // that window names itself: a name left behind by one that has gone does not.
  std::vector<long> check = Cardinals(root_, "_NET_SUPPORTING_WM_CHECK", 1);
  // A missing property, or a window number of 0, means that none has announced itself.
  if (check.empty() || !check[0]) return false;
  std::vector<long> self = Cardinals(static_cast<::Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", 1);
  return !self.empty() && self[0] == check[0];
}

// Reads up to count 32-bit items of a property, whatever its type. A missing property, another
// format or a window that is gone gives an empty list, so callers must check the size before they
// index.
std::vector<long> X11Backend::Cardinals(::Window window, const char* name, long count) {
  Atom property = Intern(name);
  std::vector<long> values;
  DisplayLock lock(display_);
  Atom type;
  int format;
  unsigned long items = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, count, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const long* longs = reinterpret_cast<long*>(data);
    // Copied out, because the buffer belongs to Xlib and is freed below.
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

bool X11Backend::IsIconicOnServer(::Window native) {
  std::vector<long> state = Cardinals(native, "WM_STATE", 1);
  // The first item of WM_STATE is the state. A window without the property, as when no window
  // manager runs, counts as not iconified.
  return !state.empty() && state[0] == IconicState;
}

void X11Backend::MoveNative(unsigned long native, const RECT& rect) {
  DisplayLock lock(display_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    GeometryRequests& requests = geometryRequests_[native];
    // The number of the next request to go out. That may be one FollowFullScreen sends below, so
    // it is never later than the number of the move itself.
    requests.latestSerial = NextRequest(display_);
    requests.places.push_back(rect);
    // A window manager answers in order and soon: older places no longer come back.
    constexpr size_t kRememberedPlaces = 8;
    // The ninth place pushes out the first, so the list does not grow during a long drag.
    if (requests.places.size() > kRememberedPlaces) requests.places.pop_front();
    // Set before FollowFullScreen is called, which compares this place with the screen.
    places_[native] = rect;
  }
  // Leaving the full screen comes first: the window manager would hold the window
  // at the screen's size while it is full screen.
  FollowFullScreen(native);
  XMoveResizeWindow(display_, native, rect.left, rect.top,
                    static_cast<unsigned>(std::max<LONG>(rect.right - rect.left, 1)),
                    static_cast<unsigned>(std::max<LONG>(rect.bottom - rect.top, 1)));
  XFlush(display_);
}

void X11Backend::RaiseNative(unsigned long native, bool topmost) {
  bool wasTopmost;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Updates the set and learns the earlier state in one step: insert reports false when the
    // window was in it already, and erase returns 1 when it was there and 0 when not.
    wasTopmost = topmost ? !topmost_.insert(native).second : topmost_.erase(native) > 0;
  }
  DisplayLock lock(display_);
  // Skipped for a window that neither was nor becomes topmost; it is only raised. One that stops
  // being topmost has to pass here, or the window manager would go on keeping it above.
  if (topmost || wasTopmost) {
    // Before mapping the property is read by the window manager; afterwards it
    // wants a request.
    WriteStates(native);
    AskForState(native, "_NET_WM_STATE_ABOVE", topmost);
  }
  // Whether a window is full screen depends on topmost too, so it is looked at again after that
  // has changed.
  FollowFullScreen(native);
  XRaiseWindow(display_, native);
  XFlush(display_);
}

// Called with the display locked and mutex_ free, after a change of place or of topmost.
void X11Backend::FollowFullScreen(::Window native) {
  const RECT screen = ScreenRect();
  bool changed, fullScreen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto place = places_.find(native);
    // Only a topmost window that covers the screen exactly counts. On a screen of 1920 by 1080 the
    // place 0, 0, 1920, 1080 does; a bottom edge of 1079 does not.
    fullScreen = topmost_.count(native) && place != places_.end() && EqualRect(&place->second, &screen);
    // True only when the window enters or leaves the set, so repeated moves or raises send the
    // window manager nothing new.
    changed = fullScreen ? fullScreen_.insert(native).second : fullScreen_.erase(native) > 0;
  }
  if (!changed) return;
  WriteStates(native);
  AskForState(native, "_NET_WM_STATE_FULLSCREEN", fullScreen);
}

// Writes the whole property from the two sets, so a state that neither set holds is not kept. The
// sets must be brought up to date first.
void X11Backend::WriteStates(::Window native) {
  // Looked up before mutex_ is taken, since Intern takes it as well.
  const Atom above = Intern("_NET_WM_STATE_ABOVE"), fullScreen = Intern("_NET_WM_STATE_FULLSCREEN");
  std::vector<Atom> states;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (topmost_.count(native)) states.push_back(above);
    if (fullScreen_.count(native)) states.push_back(fullScreen);
  }
  const Atom property = Intern("_NET_WM_STATE");
  if (states.empty())
    XDeleteProperty(display_, native, property);
  else
    XChangeProperty(display_, native, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// Under EWMH a mapped window's state is changed by a message to the root, with the window named in
// the event. The masks make it reach the client that manages the root's children; with no window
// manager it has no effect.
void X11Backend::AskForState(::Window native, const char* state, bool add) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = native;
  event.xclient.message_type = Intern("_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? 1 : 0;  // add or remove
  event.xclient.data.l[1] = static_cast<long>(Intern(state));
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11Backend::SetTitle(unsigned long native, const std::wstring& title) {
  std::string utf8 = WideToUtf8(title);
  Atom netName = Intern("_NET_WM_NAME");
  Atom utf8String = Intern("UTF8_STRING");
  DisplayLock lock(display_);
  // The name goes out twice: as UTF-8 for window managers that follow EWMH, and below as the older
  // WM_NAME for clients that read only that.
  XChangeProperty(display_, native, netName, utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XStoreName(display_, native, utf8.c_str());
  XFlush(display_);
}

void X11Backend::SetOwner(unsigned long native, unsigned long ownerNative) {
  DisplayLock lock(display_);
  // Without an owner the hint is deleted, not set to 0, so that the window stands on its own
  // again.
  if (ownerNative)
    XSetTransientForHint(display_, native, ownerNative);
  else
    XDeleteProperty(display_, native, XA_WM_TRANSIENT_FOR);
  XFlush(display_);
}

void X11Backend::ActivateNative(unsigned long native) {
  if (WindowManagerRuns()) {
    // Asked as for a user's action (source 2): that is what it answers, and a window
    // manager then neither refuses it nor only marks the window as wanting attention.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = native;
    event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    DisplayLock lock(display_);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
    return;
  }
  DisplayLock lock(display_);
  // With no window manager to ask, raising the window and giving it the keyboard are done
  // directly, as two requests.
  XRaiseWindow(display_, native);
  XSetInputFocus(display_, native, RevertToParent, CurrentTime);
  XFlush(display_);
}

// Finds a visible top-level window of another process, the first that fits, or 0. A process that
// has not shown its window yet gives 0 too, so a caller may have to ask again.
unsigned long X11Backend::WindowOfProcess(long processId) {
  // A window manager lists the windows it manages; without one they are the root's children.
  std::vector<::Window> candidates;
  if (WindowManagerRuns()) {
    for (long window : Cardinals(root_, "_NET_CLIENT_LIST", 4096)) candidates.push_back(static_cast<::Window>(window));
  } else {
    DisplayLock lock(display_);
    ::Window rootReturn, parentReturn, *children = nullptr;
    unsigned int count = 0;
    // The list is copied before Xlib's buffer is freed.
    if (XQueryTree(display_, root_, &rootReturn, &parentReturn, &children, &count)) candidates.assign(children, children + count);
    if (children) XFree(children);
  }
  for (::Window window : candidates) {
    // Our own windows are passed over, also when the process asked for is this one.
    if (window == selectionOwner_ || window == leader_ || HwndOf(window)) continue;
    std::vector<long> pid = Cardinals(window, "_NET_WM_PID", 1);
    // A window that does not state its process cannot be matched and is skipped.
    if (pid.empty() || pid[0] != processId) continue;
    // Not a menu or a tooltip it pops up, nor a window it keeps hidden.
    DisplayLock lock(display_);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable &&
        !attributes.override_redirect)
      return window;
  }
  return 0;
}

void X11Backend::SetInputFocus(unsigned long native) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The focus can only be given to a viewable window. For one not mapped yet the wish is noted,
    // as in ShowNative.
    if (!mapped_.count(native)) {
      focusWhenMapped_.insert(native);
      return;
    }
  }
  DisplayLock lock(display_);
  XSetInputFocus(display_, native, RevertToParent, CurrentTime);
  XFlush(display_);
}

void X11Backend::Present(unsigned long native, cairo_surface_t* picture, const RECT& area) {
  int width = cairo_image_surface_get_width(picture);
  int height = cairo_image_surface_get_height(picture);
  // Cuts the area to the picture: with 800 by 600 pixels, the area -10, 0, 900, 50 becomes 0, 0,
  // 800, 50. Beyond that XPutImage would have no pixels to read. An area with nothing left is not
  // sent.
  RECT clip{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, width),
            std::min<LONG>(area.bottom, height)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  Visual* visual = DefaultVisual(display_, screen_);
  int depth = DefaultDepth(display_, screen_);
  DisplayLock lock(display_);
  // The picture's pixels are 32-bit BGRx, which is what a 24-bit TrueColor
  // server takes in a ZPixmap: no conversion.
  XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(cairo_image_surface_get_data(picture)),
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                               cairo_image_surface_get_stride(picture));
  if (!image) return;
  GC gc = DefaultGC(display_, screen_);
  // Source and target share the same coordinates, as the picture covers the window from its top
  // left corner.
  XPutImage(display_, native, gc, image, clip.left, clip.top, clip.left, clip.top,
            static_cast<unsigned>(clip.right - clip.left), static_cast<unsigned>(clip.bottom - clip.top));
  // Without this XDestroyImage would free the surface's memory along with the image.
  image->data = nullptr;  // the surface owns the pixels
  XDestroyImage(image);
  XFlush(display_);
}

// Returns a new surface that the caller destroys, or null for an empty size or when the server
// refuses, for example for a part outside the drawable.
cairo_surface_t* X11Backend::ReadImage(::Window drawable, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  XImage* image;
  {
    // Locked for the transfer only; the pixels are converted without holding up other threads.
    DisplayLock lock(display_);
    image = XGetImage(display_, drawable, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
  }
  if (!image) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // XGetPixel copes with the image's byte order. The upper byte is set to opaque, as the server's
  // pixels carry no alpha: 0x00336699 becomes 0xFF336699.
  for (int row = 0; row < height; ++row) {
    auto* out = reinterpret_cast<uint32_t*>(data + row * stride);
    for (int column = 0; column < width; ++column)
      out[column] = 0xFF000000u | (XGetPixel(image, column, row) & 0xFFFFFFu);
  }
  // The pixels were written past cairo, which has to be told before it draws from them.
  cairo_surface_mark_dirty(surface);
  XDestroyImage(image);
  return surface;
}

cairo_surface_t* X11Backend::ReadNativePixels(unsigned long native, int width, int height) {
  return ReadImage(native, 0, 0, width, height);
}

RECT X11Backend::ScreenRect() {
  return RECT{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

RECT X11Backend::WorkArea() {
  const RECT screen = ScreenRect();
  if (!WindowManagerRuns()) return screen;
  // One x, y, width, height for each desktop; the current desktop's counts.
  std::vector<long> desktop = Cardinals(root_, "_NET_CURRENT_DESKTOP", 1);
  const long index = desktop.empty() ? 0 : desktop[0];
  // Bounds the amount asked for below and keeps a negative index out of the arithmetic.
  if (index < 0 || index > 64) return screen;
  // Desktop 2 needs the first 12 numbers, and its own four start at index 8. A shorter list falls
  // back to the whole screen.
  std::vector<long> areas = Cardinals(root_, "_NET_WORKAREA", 4 * (index + 1));
  if (areas.size() < static_cast<size_t>(4 * (index + 1))) return screen;
  const long* area = &areas[static_cast<size_t>(4 * index)];
  // Turns position and size into edges and keeps them on the screen: 0, 30, 1920, 1050 becomes 0,
  // 30, 1920, 1080. If nothing is left, the whole screen is used.
  RECT work{static_cast<LONG>(std::max<long>(area[0], screen.left)), static_cast<LONG>(std::max<long>(area[1], screen.top)),
            static_cast<LONG>(std::min<long>(area[0] + area[2], screen.right)),
            static_cast<LONG>(std::min<long>(area[1] + area[3], screen.bottom))};
  return work.right > work.left && work.bottom > work.top ? work : screen;
}

// Gives the default when the resource is missing, unreadable or out of range, so the result can be
// used as it is.
UINT X11Backend::ReadXftDpi() {
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  DisplayLock lock(display_);
  // XResourceManagerString caches the first value; the property is read afresh.
  Atom resources = XInternAtom(display_, "RESOURCE_MANAGER", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, root_, resources, 0, 1 << 16, False, XA_STRING, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    std::string text(reinterpret_cast<char*>(data), count);
    auto at = text.find("Xft.dpi:");
    if (at != std::string::npos) {
      // Skips the 8 characters of the key; strtod passes over the blanks after it. Text that is
      // not a number gives 0, which the range below rejects, while 143.6 is rounded to 144.
      double value = std::strtod(text.c_str() + at + 8, nullptr);
      if (value >= 48 && value <= 960) dpi = static_cast<UINT>(value + 0.5);
    }
  }
  if (data) XFree(data);
  return dpi;
}

UINT X11Backend::Dpi() {
  // Locked because HandleResourceChange may replace the value at the same time.
  std::lock_guard<std::mutex> lock(mutex_);
  return dpi_;
}

void X11Backend::HandleResourceChange() {
  // Read before mutex_ is taken, as the display lock comes first.
  UINT fresh = ReadXftDpi();
  UINT old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = dpi_;
    dpi_ = fresh;
  }
  // Told with the lock released, so that Dpi can be called meanwhile. Changes to other resources
  // end here with equal values.
  if (fresh != old) DeliverDpiChange(old, fresh);
}

// The result has the size of the area asked for, black where that lies beyond the screen, and
// belongs to the caller.
cairo_surface_t* X11Backend::GrabScreen(const RECT& area) {
  RECT screen = ScreenRect();
  // X refuses to read beyond the root window, so only the part on the screen is fetched. An area
  // wholly outside leaves a size of 0 or less, for which ReadImage returns null, and the result
  // stays black.
  RECT clip{std::max(area.left, screen.left), std::max(area.top, screen.top),
            std::min(area.right, screen.right), std::min(area.bottom, screen.bottom)};
  int width = std::max<int>(area.right - area.left, 1), height = std::max<int>(area.bottom - area.top, 1);
  cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(result);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (cairo_surface_t* part = ReadImage(root_, clip.left, clip.top, clip.right - clip.left,
                                        clip.bottom - clip.top)) {
    // Moves the part to its place in the area: with a left edge of -50 it is drawn 50 pixels to
    // the right.
    cairo_set_source_surface(cr, part, clip.left - area.left, clip.top - area.top);
    cairo_paint(cr);
    cairo_surface_destroy(part);
  }
  cairo_destroy(cr);
  return result;
}

// Lists the visible windows of the screen, topmost first, those of other clients included. The
// list is a snapshot and may be out of date as soon as it is returned.
std::vector<ForeignWindow> X11Backend::StackedWindows() {
  std::vector<ForeignWindow> stacked;
  Atom netName = Intern("_NET_WM_NAME");
  DisplayLock lock(display_);
  ::Window rootReturn, parentReturn, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root_, &rootReturn, &parentReturn, &children, &count)) return stacked;
  auto titleOf = [&](::Window window) -> std::wstring {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::wstring title;
    // The UTF-8 name is preferred; the older name is asked for only when that one is missing or
    // empty.
    if (XGetWindowProperty(display_, window, netName, 0, 1024, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success && data && items) {
      title = Utf8ToWide(std::string(reinterpret_cast<char*>(data), items));
    } else {
      char* name = nullptr;
      if (XFetchName(display_, window, &name) && name) title = Utf8ToWide(name);
      if (name) XFree(name);
    }
    if (data) XFree(data);
    return title;
  };
  // The tree lists the bottom first.
  for (unsigned int i = count; i-- > 0;) {
    ::Window window = children[i];
    if (window == selectionOwner_) continue;
    XWindowAttributes attributes;
    // A window that has gone since the tree was read fails here and is left out, as are hidden
    // windows and those that only take input.
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.c_class == InputOnly)
      continue;
    ForeignWindow entry;
    entry.native = window;
    entry.rect = RECT{attributes.x, attributes.y, attributes.x + attributes.width,
                      attributes.y + attributes.height};
    {
      std::lock_guard<std::mutex> mapLock(mutex_);
      auto it = windows_.find(window);
      if (it != windows_.end()) entry.ours = it->second;
    }
    if (!entry.ours) {
      entry.title = titleOf(window);
      // Under a window manager the client is a child of its frame.
      ::Window r, p, *inner = nullptr;
      unsigned int innerCount = 0;
      // A frame usually has no name, so its children are searched: first for one of ours, and only
      // when there is none for a title. The entry keeps the frame's own number and rectangle
      // either way.
      if (entry.title.empty() && XQueryTree(display_, window, &r, &p, &inner, &innerCount)) {
        for (unsigned int j = 0; j < innerCount && entry.title.empty(); ++j) {
          std::lock_guard<std::mutex> mapLock(mutex_);
          auto it = windows_.find(inner[j]);
          if (it != windows_.end()) entry.ours = it->second;
        }
        for (unsigned int j = 0; j < innerCount && entry.title.empty() && !entry.ours; ++j)
          entry.title = titleOf(inner[j]);
      }
      if (inner) XFree(inner);
    }
    stacked.push_back(entry);
  }
  if (children) XFree(children);
  return stacked;
}

void X11Backend::SetCursorShape(unsigned long native, int cursorId) {
  DisplayLock lock(display_);
  Cursor cursor;
  {
    std::lock_guard<std::mutex> mapLock(mutex_);
    auto it = cursors_.find(cursorId);
    // Made once for each id and kept for later use, as the shape may change often while the
    // pointer moves.
    if (it == cursors_.end()) it = cursors_.emplace(cursorId, XCreateFontCursor(display_, CursorGlyph(cursorId))).first;
    cursor = it->second;
  }
  XDefineCursor(display_, native, cursor);
  XFlush(display_);
}

bool X11Backend::QueryPointer(POINT* point) {
  DisplayLock lock(display_);
  ::Window rootReturn, child;
  int rootX, rootY, x, y;
  unsigned int mask;
  // Fails when the pointer is on another screen; the caller's point is then left as it was.
  if (!XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) return false;
  *point = POINT{rootX, rootY};
  return true;
}

void X11Backend::WarpPointer(POINT point) {
  DisplayLock lock(display_);
  // With no source window and the root as the target, the point counts as a position on the
  // screen, not as a distance from the present one.
  XWarpPointer(display_, None, root_, 0, 0, 0, 0, point.x, point.y);
  XFlush(display_);
}

void X11Backend::GrabPointer(unsigned long native, bool grab) {
  DisplayLock lock(display_);
  // While grabbed, the pointer's events are reported for this window wherever the pointer is, also
  // over other clients. The grab lasts until a call with false, so each one needs its release.
  if (grab)
    XGrabPointer(display_, native, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  else
    XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
}

}  // namespace window_system
