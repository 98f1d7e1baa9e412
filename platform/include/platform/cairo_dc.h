// The bridge between device contexts and Cairo, for the window toolkit and the
// platform layer only: subsystems draw through the toolkit and never include this.
#pragma once

#include <cairo.h>

#include "platform/wintypes.h"

// The Cairo context a DC draws with. Owned by the DC; valid until the DC is
// released or deleted. For a DC from BeginPaint it is clipped to the area to paint.
cairo_t* GetDcCairoContext(HDC dc);
// A DC over a context the caller owns; DeleteDC releases the DC, never the context.
HDC CreateDcForCairo(cairo_t* context);
// The image surface of a bitmap (ARGB32, premultiplied), owned by the bitmap.
// Surfaces of bottom-up DIB sections are in memory order, first row at the bottom.
cairo_surface_t* GetBitmapCairoSurface(HBITMAP bitmap);
// A bitmap holding a reference to the surface (ARGB32 or RGB24 image surfaces).
HBITMAP CreateBitmapForCairoSurface(cairo_surface_t* surface);
