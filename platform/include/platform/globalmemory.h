// Movable global memory blocks, the currency of the clipboard and of file drops
// (an HDROP is a global block holding a DROPFILES record and its names).
#pragma once

#include "platform/wintypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Returns null on success, the block on failure, as on Windows.
HGLOBAL GlobalFree(HGLOBAL block);
