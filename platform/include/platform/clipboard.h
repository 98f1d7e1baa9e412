// The clipboard. Under X it is the CLIPBOARD selection, which this process serves for
// as long as it runs (or until another client takes it): CF_UNICODETEXT as UTF-8
// text, CF_TEXT (ANSI, code page 936) converted the same way. Reading takes what
// another client serves. Headless, the clipboard lives inside the process.
#pragma once

#include "platform/globalmemory.h"
#include "platform/wintypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_UNICODETEXT 13
#define CF_HDROP 15

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of the global block (as on Windows) once the clipboard is open.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block stays the clipboard's; valid until the clipboard is closed.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
