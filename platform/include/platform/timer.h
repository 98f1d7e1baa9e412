// Window timers. WM_TIMER is generated on the thread that owns the window (for a
// null window, the thread that set the timer) when its queue has nothing more urgent;
// missed periods do not pile up.
#pragma once

#include "platform/wintypes.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// With a window, the id is the given one and setting it again restarts it; without a
// window a fresh id is returned.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
