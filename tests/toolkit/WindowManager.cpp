// Kept apart from the tests: Xlib's macros (None, Bool) collide with GoogleTest.
#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramForLife.h"

namespace testx {
namespace {

// Other clients' windows come and go between a listing and the questions asked
// about each one: a window gone meanwhile is skipped. Xlib's own handler would end
// the test process.
int IgnoreWindowGone(Display*, XErrorEvent*) { return 0; }

Display* OpenDisplay() {
  XSetErrorHandler(IgnoreWindowGone);
  return XOpenDisplay(nullptr);
}

bool WindowManagerRuns(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return found;
}

bool HasWmState(Display* display, Window window) {
  Atom type = 0;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "WM_STATE", False), 0, 0, False, AnyPropertyType, &type,
                     &format, &count, &after, &data);
  if (data) XFree(data);
  return type != 0;
}

// The client window inside a window manager's frame: the one it marked with
// WM_STATE. Without a window manager the top-level window is the client.
Window ClientIn(Display* display, Window top) {
  if (HasWmState(display, top)) return top;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, top, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      const Window inner = ClientIn(display, children[i]);
      if (inner != children[i] || HasWmState(display, inner)) found = inner;
    }
  }
  if (children) XFree(children);
  return found ? found : top;
}

std::vector<unsigned long> MappedClients(Display* display) {
  std::vector<unsigned long> clients;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return clients;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
      continue;
    clients.push_back(ClientIn(display, children[i]));
  }
  if (children) XFree(children);
  return clients;
}

std::string TitleOf(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

}  // namespace

bool StartWindowManager() {
  // On the server DISPLAY names now; it ends with the test process.
  static std::vector<std::unique_ptr<test_support::ProgramForLife>> managers;
  managers.push_back(std::make_unique<test_support::ProgramForLife>(std::vector<std::string>{"openbox", "--sm-disable"}));
  Display* display = OpenDisplay();
  if (!display) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!WindowManagerRuns(display) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // openbox announces itself before it takes windows on: a window mapped in between
  // is never managed, and never shows. It is ready once it manages a probe window.
  const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  bool managed = false;
  while (!managed && std::chrono::steady_clock::now() < end) {
    // A map request it dropped is asked again.
    XUnmapWindow(display, probe);
    XMapWindow(display, probe);
    XSync(display, False);
    for (int i = 0; i < 10 && !(managed = HasWmState(display, probe)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return managed;
}

bool WindowManagerCaughtUp() {
  Display* display = OpenDisplay();
  if (!display) return false;
  // Asked for the frame it would give a window never shown, it writes the answer on it.
  const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XSync(display, False);
  bool answered = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!answered && std::chrono::steady_clock::now() < end) {
    Atom type = 0;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    answered = type != 0;
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return answered;
}

unsigned long ScreenPixel(int x, int y) {
  // Read as a screenshot reads it: the root window's own image comes back black
  // where openbox's frames are.
  const std::string command = "/usr/bin/python3 " TESTX_SOURCE_DIR "/screen_pixel.py " + std::to_string(x) + " " +
                              std::to_string(y);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  char text[16] = {};
  const bool read = std::fgets(text, sizeof text, pipe) != nullptr;
  pclose(pipe);
  return read ? std::strtoul(text, nullptr, 16) : 0;
}

bool SetScreenDpi(int dpi) {
  Display* display = OpenDisplay();
  if (!display) return false;
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XCloseDisplay(display);
  return true;
}

bool ServerPlaceOf(const std::string& title, ServerPlace* place) {
  Display* display = OpenDisplay();
  if (!display) return false;
  bool found = false;
  for (unsigned long window : MappedClients(display)) {
    if (TitleOf(display, window) != title) continue;
    Window root, child;
    int x, y;
    unsigned int width, height, border, depth;
    found = XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) &&
            XTranslateCoordinates(display, window, root, 0, 0, &place->x, &place->y, &child);
    place->width = static_cast<int>(width);
    place->height = static_cast<int>(height);
    break;
  }
  XCloseDisplay(display);
  return found;
}

std::vector<unsigned long> StackingOrder() {
  Display* display = OpenDisplay();
  if (!display) return {};
  const std::vector<unsigned long> clients = MappedClients(display);
  XCloseDisplay(display);
  return clients;
}

}  // namespace testx
