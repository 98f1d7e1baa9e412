// GDI objects and device contexts over Cairo. Internal to platform/window.
#pragma once

#include <cairo.h>

#include "WindowSystem.h"

namespace window_system {

enum class GdiKind { Bitmap, Brush, Region, Palette };

struct GdiObject {
  GdiKind kind;
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject() = default;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(GdiKind::Bitmap) {}
  ~BitmapObject() override {
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  bool bottomUp = false;  // a bottom-up DIB section: memory rows run from the bottom
  bool dibSection = false;
  int selectedIn = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(GdiKind::Brush) {}
  COLORREF colour = 0;
  bool hollow = false;
  bool stock = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(GdiKind::Region) {}
  RECT rect;
};

enum class DcKind { Memory, Window, Screen, Foreign };

struct DeviceContext {
  DcKind kind = DcKind::Memory;
  cairo_t* context = nullptr;
  HWND window = nullptr;
  HWND root = nullptr;
  POINT origin;          // the window's offset in its root's picture
  RECT paintArea;        // root coordinates touched by this DC (window DCs)
  HBITMAP bitmap = nullptr;
  HBITMAP defaultBitmap = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ palette = nullptr;
  int stretchMode = 3;  // COLORONCOLOR
};

GdiObject* FindGdiObject(HGDIOBJ handle);
DeviceContext* FindDc(HDC dc);
HDC RegisterDc(DeviceContext* dc);
void DeleteDcRecord(DeviceContext* dc);
// A DC that draws on a window (client area), clipped to `clip` (client coordinates)
// when given.
HDC CreateWindowDc(HWND hwnd, const RECT* clip);
// Releases a window DC and puts what it touched on the screen.
void ReleaseWindowDc(HDC dc);

}  // namespace window_system
