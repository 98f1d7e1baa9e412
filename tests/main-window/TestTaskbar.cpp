// A task bar for tests: a dock window along the bottom of the screen that keeps its
// height out of the work area, as a desktop panel does. It lives until it is ended or
// its X server goes.
//   test_taskbar HEIGHT
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const int height = argc > 1 ? std::atoi(argv[1]) : 40;
  Display* display = XOpenDisplay(nullptr);
  if (!display || height <= 0) return 1;
  XSetIOErrorHandler([](Display*) -> int { _exit(0); });
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), bottom = DisplayHeight(display, screen);
  const Window bar = XCreateSimpleWindow(display, RootWindow(display, screen), 0, bottom - height,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0x2B2B2B);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each along its edge.
  long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
  XStoreName(display, bar, "test-taskbar");
  // The place is its own: a window manager would otherwise place it as it places others.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize;
  hints.x = 0;
  hints.y = bottom - height;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display, bar, &hints);
  XMapWindow(display, bar);
  XMoveResizeWindow(display, bar, 0, bottom - height, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
  for (XEvent event;;) XNextEvent(display, &event);
}
