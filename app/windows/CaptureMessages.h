// Messages between the main window and the screen-capture window.
#pragma once

#include "platform/message.h"

// To the capture window (and the result window): take a new snapshot and start
// selecting again.
constexpr UINT WM_START_CAPTURE = WM_USER + 201;
// To the main window: lParam is the captured file's wide path (const wchar_t*),
// valid for the duration of the call; wParam is 0.
constexpr UINT WM_CAPTURE_DONE = WM_USER + 2000;
