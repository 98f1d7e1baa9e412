// A real window manager (openbox) on the test's own X server, for the tests that
// show how windows stack, take the focus and move under one, and the screen's
// DPI as a user changes it (Xft.dpi in the root window's resources).
#pragma once

namespace testx {

// Starts openbox on DISPLAY and waits until it manages the screen. It ends with
// the test process. False when it did not come up.
bool StartWindowManager();

// The colour (0xRRGGBB) the screen shows at a point.
unsigned long ScreenPixel(int x, int y);

// Sets Xft.dpi in the root window's resources, as `xrdb -merge` would.
bool SetScreenDpi(int dpi);

}  // namespace testx
