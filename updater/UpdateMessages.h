// Messages the updater's download worker and unpacking send to the updater's windows.
#pragma once

#include "platform/message.h"

constexpr UINT WM_UPDATE_PROGRESS = WM_USER + 200;  // wParam: percent done, 0..100
constexpr UINT WM_UPDATE_DONE = WM_USER + 201;      // wParam: 1 done, 0 failed, 2 the package could not be installed
