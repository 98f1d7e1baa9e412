// Messages between the OCR result window, its picture control and the main window.
// All are sent, so pointer parameters live only during the call.
#pragma once

#include "platform/message.h"

constexpr UINT WM_OCR_SELECT_BLOCK = WM_USER + 100;      // picture -> window: wParam block number (0 none)
constexpr UINT WM_OCR_HIGHLIGHT = WM_USER + 105;         // picture -> window: wParam block, lParam TRUE clears all
constexpr UINT WM_OCR_PAN = WM_USER + 106;               // picture -> window: wParam const RECT* proposed place
constexpr UINT WM_OCR_ZOOM_STEP = WM_USER + 212;         // main -> window: wParam < 0 zooms out, else in
constexpr UINT WM_OCR_SET_ZOOM = WM_USER + 218;          // main -> window: wParam zoom step 0 to 15
constexpr UINT WM_ZOOM_CHANGED = WM_USER + 219;          // window -> main: a picture was loaded
constexpr UINT WM_CHECK_CAPTURE_HOTKEY = WM_USER + 220;  // window -> main: Alt+F pressed
constexpr UINT WM_SHOW_COPIED_TOAST = WM_USER + 216;     // window -> main: text went to the clipboard (posted)
