// Messages between the main window and the screen-capture window. Included by
// the capture window's own source only: the main window's message header carries
// the same two numbers under the same names.
#pragma once

#include "platform/wintypes.h"

// To the capture window: take a new snapshot and start selecting again.
constexpr UINT WM_START_CAPTURE = 1225;
// To the main window: lParam is the captured file's wide path (const wchar_t*),
// valid for the duration of the call; wParam is 0.
constexpr UINT WM_CAPTURE_DONE = 0x0400 + 2000;
static_assert(WM_CAPTURE_DONE == 3024 && WM_START_CAPTURE == 1225, "the main window's numbers");
