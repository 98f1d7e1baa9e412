#include "PanelPlacement.h"

namespace Talk2Svr {

POINT PlaceTitlePanel(SIZE panel, POINT at, int upwardAdjust, SIZE screen, RECT taskbar) {
  const int half = panel.cx / 2;
  const bool taskbarLeft = taskbar.left == 0 && taskbar.top == 0 && taskbar.bottom > taskbar.right;
  const bool taskbarRight = taskbar.left > 0 && taskbar.top == 0;
  // A taskbar along the bottom edge keeps its height free, so that an upward panel is
  // chosen before the panel slides under it.
  const bool taskbarBottom = taskbar.left == 0 && taskbar.top > 0 && taskbar.right > taskbar.bottom - taskbar.top;
  const int bottomReserve = taskbarBottom ? taskbar.bottom - taskbar.top : 0;

  POINT place{};
  if (taskbarLeft) {
    if (at.x - half < taskbar.right) place.x = taskbar.right;
    else if (at.x + half > screen.cx) place.x = screen.cx - panel.cx;
    else place.x = at.x - half;
  } else if (taskbarRight) {
    const int taskbarWidth = taskbar.right - taskbar.left;
    if (at.x - half < 0) place.x = 0;
    else if (at.x + half > screen.cx - taskbarWidth) place.x = screen.cx - taskbarWidth - panel.cx;
    else place.x = at.x - half;
  } else {
    if (at.x - half < 0) place.x = 0;
    else if (at.x + half > screen.cx) place.x = screen.cx - panel.cx;
    else place.x = at.x - half;
  }
  place.y = at.y + panel.cy > screen.cy - bottomReserve ? at.y - panel.cy + upwardAdjust : at.y;
  return place;
}

}  // namespace Talk2Svr
