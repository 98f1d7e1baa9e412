// The pixel work of the screen capture: the desktop snapshot, the region cut out
// of it, the file the region is written to, and the window under the cursor.
#pragma once

#include <string>

#include "platform/wintypes.h"

// A bitmap of the desktop as large as `desktop`, read from the screen.
HBITMAP CaptureDesktopBitmap(const RECT& desktop);
// The same once the screen has settled: windows just hidden (ZROCR's own) leave
// stale pixels until the windows under them have repainted, so the desktop is
// read until two readings a moment apart agree (a screen that keeps changing is
// taken after about half a second).
HBITMAP CaptureSettledDesktopBitmap(const RECT& desktop);
// A new bitmap holding `selection` (in the snapshot's own coordinates) of the
// snapshot; null when the selection is empty.
HBITMAP CropSelectionBitmap(HBITMAP snapshot, const RECT& selection);
// Writes the bitmap as an uncompressed BMP (24 bits on displays of more than 8
// bits per pixel). False when the file cannot be written in full; a partial file
// is removed.
bool SaveBitmapToFile(HBITMAP bitmap, const std::wstring& path);
// A new, empty file in the private temp folder named after the local time
// ("%Y%m%d%H%M%S", then a unique tail) with the given extension; "" on failure.
std::wstring MakeTempImageName(const wchar_t* extension);
// The innermost window under the cursor and its window rectangle; false when no
// window is there. Disabled top-level windows, and those the search looks through
// (WS_EX_TRANSPARENT: the capture window over the desktop), are skipped.
bool GetWindowRectUnderCursor(RECT& found);
