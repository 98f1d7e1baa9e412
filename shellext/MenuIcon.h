// The menu item's icon as a 32-bit bitmap with alpha, drawn through a paint buffer
// so that icons without an alpha channel get one from their mask.
#pragma once

#include "platform/bufferedpaint.h"
#include "platform/icon.h"

// The icon resource of the library that the item shows unless a custom icon is set.
inline constexpr int kBuiltInIconId = 101;

// Draws the icon into a new bottom-up 32-bit DIB section of the size; destroys the
// icon either way. On success *bitmap is the caller's.
HRESULT IconToMenuBitmap(HICON icon, int width, int height, HBITMAP* bitmap);
// Gives the painted icon an alpha channel from its mask when it has none.
HRESULT FixBufferAlpha(HPAINTBUFFER buffer, HICON icon, int width, int height);
// Clears the buffer where the mask is set and makes it opaque elsewhere.
HRESULT ApplyMaskAlpha(RGBQUAD* pixels, int rowPixels, HBITMAP mask, int width, int height);
