// Kept apart from the tests: Xlib's macros (None, Bool) collide with GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

bool SetRootResources(const char* resources) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False),
                  XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(resources),
                  static_cast<int>(std::strlen(resources)));
  XCloseDisplay(display);
  return true;
}
