// A real window manager (openbox) on the test's own X server, for the tests that
// show how windows stack, take the focus and move under one, and the screen's
// DPI as a user changes it (Xft.dpi in the root window's resources).
#pragma once

#include <string>
#include <vector>

namespace testx {

// Starts openbox on DISPLAY and waits until it manages the screen. It ends with
// the test process. False when it did not come up.
bool StartWindowManager();

// Returns once the window manager has handled what reached it before the call (a
// click it acts on, say): it answers a request made now in turn. False when it did not.
bool WindowManagerCaughtUp();

// The colour (0xRRGGBB) the screen shows at a point.
unsigned long ScreenPixel(int x, int y);

// Sets Xft.dpi in the root window's resources, as `xrdb -merge` would.
bool SetScreenDpi(int dpi);

// A top-level window's place as the X server has it.
struct ServerPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ServerPlace&) const = default;
};
// The place of the mapped top-level window with this title; false when none shows.
bool ServerPlaceOf(const std::string& title, ServerPlace* place);
// The mapped top-level windows bottom to top, as the X server stacks them (under
// a window manager, the order of their frames): their ids.
std::vector<unsigned long> StackingOrder();

}  // namespace testx
