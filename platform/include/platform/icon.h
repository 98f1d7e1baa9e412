// Icons: loaded from .ico files or from a module's icon resources, drawn into a
// DC, and taken apart into their colour and mask bitmaps. An icon is a 32-bit
// picture with alpha; an .ico image without alpha gets it from its AND mask.
// Images stored as PNG and as 32- or 24-bit DIBs are read; other depths are not.
#pragma once

#include "platform/wintypes.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // white where the icon is transparent, black elsewhere
  HBITMAP hbmColor = nullptr;  // the picture with its alpha
};
using PICONINFO = ICONINFO*;

// IMAGE_ICON only. With LR_LOADFROMFILE, name is the .ico file's path; otherwise
// the icon resource (type RT_GROUP_ICON) of the module, which holds the bytes of an
// .ico file. The image nearest in size is chosen and scaled to width x height
// (0 x 0: its own size). Null on failure, with ERROR_FILE_NOT_FOUND for a missing
// file or resource and ERROR_INVALID_DATA for one that is not a readable icon.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
inline HANDLE LoadImage(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  return LoadImageW(module, name, type, width, height, flags);
}
// The same from the bytes of an .ico file in memory.
HICON CreateIconFromIcoBytes(const void* bytes, SIZE_T size, int width, int height);
BOOL DestroyIcon(HICON icon);
// Draws the icon at (x, y), scaled to width x height (0: its own size), blended
// over what is there. Step and flicker-free brush are accepted and unused.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFreeBrush,
                UINT flags);
// New bitmaps that the caller deletes with DeleteObject.
BOOL GetIconInfo(HICON icon, PICONINFO info);
