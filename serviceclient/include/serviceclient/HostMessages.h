// Window messages the service client posts to its host window. The host (ZROCR's
// main window) and the client's panels take the numbers from here, so the two
// deliverables cannot drift apart.
#pragma once

#include "platform/message.h"

namespace Talk2Svr {

// Posted (wParam 0, lParam 0) by the main-menu item "检查更新": the host starts
// its updater on request.
constexpr UINT WM_CHECK_UPDATE = WM_USER + 504;

}  // namespace Talk2Svr
