// A private X server for one test process, and the X tools the tests drive it with.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramForLife.h"
#include "platform/win32.h"

namespace testx {

class XvfbSession {
 public:
  // Starts Xvfb on a free display with a D-Bus session of its own and points DISPLAY at
  // it; Ok() says whether it came up. The server ends with the object or the process.
  // screen: Xvfb's "WIDTHxHEIGHTxDEPTH"; windows at 150% need more than the default.
  explicit XvfbSession(const std::string& screen = "1024x768x24");
  ~XvfbSession();
  bool Ok() const { return m_display >= 0; }
  std::string Display() const { return ":" + std::to_string(m_display); }

 private:
  std::unique_ptr<test_support::ProgramForLife> m_server;
  int m_display = -1;
};

// Runs a program with an argument vector (no shell); returns its exit status.
int Run(const std::vector<std::string>& argv);

// Checks the condition every 10 ms until it holds or the time is up. A busy machine
// is slow, not wrong: the limits are generous and a test that passes never waits them out.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(20000));

// Waits until the X server shows the top-level window mapped and uppermost at its
// centre, then draws and presents its picture: after this a click on it reaches the
// window, and a screenshot shows what it last painted.
bool WaitUntilShown(HWND window);
// Draws the window's picture now and returns once the X server has it.
void PresentNow(HWND window);

// A real click at a screen point with xdotool: the pointer goes there, then the button
// goes down and up. The X server keeps the order, however late the window handles it.
int ClickAt(POINT point, int button = 1);
// The screen point at the centre of a window's rectangle.
POINT CentreOf(HWND window);
// Saves the screen area of a window as a PNG through another X client.
int Screenshot(HWND window, const std::string& file);

}  // namespace testx
