// What the window galleries share: one X server for the test process, and the
// visit each shown window gets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DuiLib/UIlib.h"
#include "LayoutCheck.h"
#include "PumpOnScreen.h"
#include "XvfbSession.h"
#include "platform/win32.h"

namespace testx {

// One X server of our own for the test process, with room for the largest window at
// 150%. Started before the first window; it goes after the last one, at exit.
inline XvfbSession& GalleryServer() {
  static XvfbSession* session = new XvfbSession("1600x1200x24");
  return *session;
}

// Once the X server shows the window: its controls are checked, the scale it was
// made at compared with the one asked for, and its screenshot kept.
inline void VisitShownWindow(HWND window, DuiLib::CPaintManagerUI& manager, int scale, const std::string& name,
                             const std::string& pngPath) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(PumpUntilShown(window));
  EXPECT_EQ(manager.GetDPIObj()->GetScale(), scale);
  for (const std::string& fault : layout_check::Faults(manager)) ADD_FAILURE() << name << ": " << fault;
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_TRUE(layout_check::SaveScreenArea(frame, pngPath));
}

}  // namespace testx
