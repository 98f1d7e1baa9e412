// Message pumping for the window tests on a private X server: the calling thread's
// windows run while the test waits for what the X server shows.
#pragma once

#include <functional>

#include "XvfbSession.h"
#include "platform/win32.h"

namespace testx {

// Runs this thread's messages until the condition holds.
inline bool PumpUntil(const std::function<bool()>& condition) {
  MSG msg;
  return testx::WaitUntil([&] {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return condition();
  });
}

// Runs this thread's messages until the X server shows the window uppermost at its
// centre, then has its latest picture presented.
inline bool PumpUntilShown(HWND window) {
  const bool shown = PumpUntil([&] {
    HWND under = WindowFromPoint(testx::CentreOf(window));
    return under && GetAncestor(under, GA_ROOT) == window;
  });
  testx::PresentNow(window);
  return shown;
}

}  // namespace testx
