// Input method contexts: text composed in an input method (Chinese typed as pinyin)
// reaches the window with the focus as WM_CHAR messages, one a character, while a
// context is associated with that window.
//
// Unlike Windows, a window has no default context: keys reach a window without one
// as keys, so an input method composes only into an edit, whose toolkit control
// associates a context while it has the focus.
#pragma once

#include "platform/wintypes.h"

#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002

// Where the input method shows what is being composed, in the client coordinates of
// the window the context is associated with. Here ptCurrentPos is the foot of the
// caret: X input methods put their candidates just below that point.
struct COMPOSITIONFORM {
  DWORD dwStyle = CFS_DEFAULT;
  POINT ptCurrentPos{};
  RECT rcArea{};
};
using LPCOMPOSITIONFORM = COMPOSITIONFORM*;

HIMC ImmCreateContext();
// Also ends its association with every window.
BOOL ImmDestroyContext(HIMC context);
// Returns the context the window had; a null context ends the association.
HIMC ImmAssociateContext(HWND hwnd, HIMC context);
// The context associated with the window, or null.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form);
BOOL ImmGetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form);
