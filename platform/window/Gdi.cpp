// Device contexts, bitmaps, DIBs and blits over Cairo image surfaces.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "DisplayBackend.h"
#include "GdiObjects.h"
#include "platform/cairo_dc.h"
#include "platform/gdi.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace {

// Guards the two registries below, not the objects they point to. It is not recursive: code that
// holds it must not call Register, FindGdiObject, FindDc or DeleteObject, since each of them locks
// it again.
std::mutex gdiMutex;
// A handle is the object's own address, and being listed here is what makes it valid. The map is
// allocated once and never destroyed, so lookups still work while static destructors run at exit.
std::map<void*, GdiObject*>& Objects() {
  static auto* objects = new std::map<void*, GdiObject*>();
  return *objects;
}
std::set<DeviceContext*>& Dcs() {
  static auto* dcs = new std::set<DeviceContext*>();
  return *dcs;
}

HGDIOBJ Register(GdiObject* object) {
  std::lock_guard<std::mutex> lock(gdiMutex);
  Objects()[object] = object;
  return object;
}

// Yields null for an unknown handle as well as for an object of another kind, so callers need one
// test only.
BitmapObject* FindBitmap(HGDIOBJ handle) {
  auto* object = FindGdiObject(handle);
  return object && object->kind == GdiKind::Bitmap ? static_cast<BitmapObject*>(object) : nullptr;
}

// Sizes below 1 are raised to 1, so a 0 by 0 request still gives a surface with a pixel. Cairo
// clears new image surfaces, so the picture starts out transparent black.
cairo_surface_t* NewImage(int width, int height) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
}

// A bottom-up DIB's memory holds the picture upside down; drawing on it flips.
void ApplyBitmapOrientation(cairo_t* context, BitmapObject* bitmap) {
  // The flip replaces the context's whole matrix, so this belongs right after cairo_create. With
  // height 100, y = 0 goes to 100 and y = 30 to 70: the top of the picture lands in the last
  // memory rows.
  if (!bitmap || !bitmap->bottomUp) return;
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, cairo_image_surface_get_height(bitmap->surface));
  cairo_set_matrix(context, &flip);
}

// Points the DC at another bitmap by making a fresh Cairo context, so clips and other state set on
// the old context are gone. The bitmap must not be null. The context holds its own reference to
// the surface.
void BindBitmap(DeviceContext* dc, BitmapObject* bitmap) {
  if (dc->context) cairo_destroy(dc->context);
  // The program may have written pixels through the pointer from CreateDIBSection, which Cairo
  // does not notice by itself.
  cairo_surface_mark_dirty(bitmap->surface);
  dc->context = cairo_create(bitmap->surface);
  ApplyBitmapOrientation(dc->context, bitmap);
}

// The source of a blit as a pattern in the source DC's own coordinates; `owned`
// receives an image to destroy afterwards (screen grabs).
cairo_pattern_t* SourcePattern(DeviceContext* source, const RECT& area, cairo_surface_t* target,
                               cairo_surface_t** owned) {
  *owned = nullptr;
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  cairo_surface_t* surface = nullptr;
  // A screen DC's own context draws on a one-pixel dummy, so the pixels come from a snapshot of
  // just the wanted area. The translation moves the area's corner to the snapshot's (0, 0).
  if (source->kind == DcKind::Screen) {
    *owned = SnapshotScreenImage(area);
    if (!*owned) return nullptr;
    surface = *owned;
    cairo_matrix_init_translate(&matrix, -area.left, -area.top);
  } else {
    surface = cairo_get_target(source->context);
    cairo_surface_flush(surface);
    if (source->kind == DcKind::Window) {
      // The DC's origin is an offset into the window's surface, so source point (0, 0) reads the
      // pixel at origin.
      cairo_matrix_init_translate(&matrix, source->origin.x, source->origin.y);
    } else if (auto* bitmap = FindBitmap(source->bitmap); bitmap && bitmap->bottomUp) {
      // Same flip as in ApplyBitmapOrientation: with height 100, the centre of the top row at y =
      // 0.5 reads y = 99.5, the last memory row.
      cairo_matrix_init(&matrix, 1, 0, 0, -1, 0, cairo_image_surface_get_height(surface));
    }
    // Copying a surface onto itself needs a copy of the source first.
    if (surface != target) {
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
      cairo_pattern_set_matrix(pattern, &matrix);
      return pattern;
    }
    *owned = cairo_surface_create_similar_image(surface, CAIRO_FORMAT_ARGB32,
                                                cairo_image_surface_get_width(surface),
                                                cairo_image_surface_get_height(surface));
    cairo_t* copy = cairo_create(*owned);
    cairo_set_source_surface(copy, surface, 0, 0);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy);
    cairo_destroy(copy);
    surface = *owned;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_pattern_set_matrix(pattern, &matrix);
  return pattern;
}

// Widens the area of the window's surface that has been drawn on, so paintArea is in surface
// coordinates, not the DC's. Only window DCs keep one.
void NoteTouched(DeviceContext* dc, double x, double y, double w, double h) {
  if (dc->kind != DcKind::Window) return;
  // Adding 0.999 before the cast rounds a fractional right or bottom edge up: 10.5 becomes 11,
  // while a whole 10 stays 10. UnionRect skips an empty paintArea, so the first drawing sets it
  // outright.
  RECT area{static_cast<LONG>(x) + dc->origin.x, static_cast<LONG>(y) + dc->origin.y,
            static_cast<LONG>(x + w + 0.999) + dc->origin.x,
            static_cast<LONG>(y + h + 0.999) + dc->origin.y};
  UnionRect(&dc->paintArea, &dc->paintArea, &area);
}

// Shared body of BitBlt and StretchBlt. It clips to the destination rectangle and paints the
// source through a pattern matrix that both scales and places it. An empty width or height is
// refused up front, which also keeps the scale divisions below from dividing by zero.
BOOL Blit(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX,
          int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
  auto* dest = FindDc(destHandle);
  if (!dest || !dest->context || width == 0 || height == 0) return FALSE;
  // The operation codes are compared for equality below, so a CAPTUREBLT flag left in would keep
  // SRCAND or BLACKNESS from being recognised.
  rop &= ~static_cast<DWORD>(CAPTUREBLT);
  cairo_t* cr = dest->context;
  // Clip, operator and source last only until cairo_restore, so each way out from here on has to
  // call it.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // These two need no source, so they are done before the source handle is looked up; it may be
  // null for them.
  if (rop == BLACKNESS || rop == WHITENESS) {
    double level = rop == WHITENESS ? 1 : 0;
    cairo_set_source_rgb(cr, level, level, level);
    cairo_paint(cr);
    cairo_restore(cr);
    NoteTouched(dest, x, y, width, height);
    return TRUE;
  }
  auto* source = FindDc(sourceHandle);
  if (!source) {
    cairo_restore(cr);
    return FALSE;
  }
  RECT area{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
  cairo_surface_t* owned;
  cairo_pattern_t* pattern = SourcePattern(source, area, cairo_get_target(cr), &owned);
  if (!pattern) {
    cairo_restore(cr);
    return FALSE;
  }
  // A pattern matrix runs from destination to source. place turns destination coordinates into
  // source DC coordinates, and sourceMatrix turns those into surface pixels; cairo_matrix_multiply
  // applies its first operand first, so the order matters.
  cairo_matrix_t sourceMatrix, place, total;
  cairo_pattern_get_matrix(pattern, &sourceMatrix);
  double sx = static_cast<double>(sourceWidth) / width;
  double sy = static_cast<double>(sourceHeight) / height;
  // Example: x = 10, width = 50, sourceX = 0, sourceWidth = 100 gives sx = 2 and offset -20, so
  // destination 10 reads source 0 and destination 60 reads source 100.
  cairo_matrix_init(&place, sx, 0, 0, sy, sourceX - x * sx, sourceY - y * sy);
  cairo_matrix_multiply(&total, &place, &sourceMatrix);
  cairo_pattern_set_matrix(pattern, &total);
  bool smooth = dest->stretchMode == HALFTONE;
  cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // With opaque pixels, multiplying matches a bitwise AND for black and white masks: white keeps
  // the destination, black blackens it. LIGHTEN likewise stands for OR, where black keeps the
  // destination. Any other code stays a plain copy.
  if (rop == SRCAND) cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
  if (rop == SRCPAINT) cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  // The context holds a reference to the pattern and the pattern one to its surface, so both can
  // be let go before cairo_restore.
  cairo_pattern_destroy(pattern);
  if (owned) cairo_surface_destroy(owned);
  cairo_restore(cr);
  NoteTouched(dest, x, y, width, height);
  return TRUE;
}

// DIB rows are padded to a multiple of four bytes. Three pixels of 24 bits are 72 bits, (72 + 31)
// / 32 = 3 words, hence 12 bytes instead of 9.
DWORD RowBytes(int width, int bits) { return static_cast<DWORD>(((width * bits + 31) / 32) * 4); }

}  // namespace

namespace window_system {

// Looks the handle up without dereferencing it, so a deleted or invented handle gives null rather
// than a read of freed memory.
GdiObject* FindGdiObject(HGDIOBJ handle) {
  std::lock_guard<std::mutex> lock(gdiMutex);
  auto it = Objects().find(handle);
  return it == Objects().end() ? nullptr : it->second;
}

// The cast alone touches no memory; the pointer counts as a DC only if the registry lists it.
DeviceContext* FindDc(HDC handle) {
  auto* dc = reinterpret_cast<DeviceContext*>(handle);
  std::lock_guard<std::mutex> lock(gdiMutex);
  return Dcs().count(dc) ? dc : nullptr;
}

HDC RegisterDc(DeviceContext* dc) {
  std::lock_guard<std::mutex> lock(gdiMutex);
  Dcs().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// Only takes the DC off the registry. Its context and the record itself are left to the caller.
void DeleteDcRecord(DeviceContext* dc) {
  std::lock_guard<std::mutex> lock(gdiMutex);
  Dcs().erase(dc);
}

}  // namespace window_system

// ---- DCs --------------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
  // No window, or the desktop, means the whole screen: such a DC is a source for reading pixels.
  if (!hwnd || hwnd == GetDesktopWindow()) return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  return CreateWindowDc(hwnd, nullptr);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

// The DC's kind decides how it is given back, and the window argument is ignored. Screen DCs from
// GetDC are made anew for each call, so they are deleted here.
int ReleaseDC(HWND, HDC dc) {
  auto* context = FindDc(dc);
  if (!context) return 0;
  if (context->kind == DcKind::Window)
    ReleaseWindowDc(dc);
  else
    DeleteDC(dc);
  return 1;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
  if (!driver || std::wstring(driver) != L"DISPLAY") return nullptr;
  auto* dc = new DeviceContext();
  dc->kind = DcKind::Screen;
  // The context needs some target, but drawing on it never reaches the screen. The context keeps
  // the surface alive after the reference here is dropped.
  cairo_surface_t* dummy = NewImage(1, 1);
  dc->context = cairo_create(dummy);
  cairo_surface_destroy(dummy);
  return RegisterDc(dc);
}

HDC CreateCompatibleDC(HDC) {
  auto* dc = new DeviceContext();
  dc->kind = DcKind::Memory;
  // A memory DC always has a bitmap, so its context is never null. This default one belongs to the
  // DC, is not counted in selectedIn, and goes away in DeleteDC.
  dc->defaultBitmap = CreateCompatibleBitmap(nullptr, 1, 1);
  dc->bitmap = dc->defaultBitmap;
  BindBitmap(dc, FindBitmap(dc->bitmap));
  return RegisterDc(dc);
}

HDC CreateDcForCairo(cairo_t* context) {
  if (!context) return nullptr;
  auto* dc = new DeviceContext();
  dc->kind = DcKind::Foreign;
  // Takes its own reference, which DeleteDC drops; the caller keeps and releases its own.
  dc->context = cairo_reference(context);
  return RegisterDc(dc);
}

BOOL DeleteDC(HDC handle) {
  auto* dc = FindDc(handle);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::Window) {
    ReleaseWindowDc(handle);
    return TRUE;
  }
  {
    // The lock ends with this block, because FindBitmap and DeleteObject below take the same
    // mutex.
    std::lock_guard<std::mutex> lock(gdiMutex);
    Dcs().erase(dc);
  }
  if (dc->context) cairo_destroy(dc->context);
  // The count must drop before the bitmap can be deleted. A bitmap the program selected survives
  // the DC and stays the program's to delete; only the default bitmap is deleted here.
  if (auto* bitmap = FindBitmap(dc->bitmap)) --bitmap->selectedIn;
  if (dc->defaultBitmap) DeleteObject(dc->defaultBitmap);
  delete dc;
  return TRUE;
}

cairo_t* GetDcCairoContext(HDC handle) {
  auto* dc = FindDc(handle);
  return dc ? dc->context : nullptr;
}

// Answers for the screen whatever DC is passed, memory DCs included.
int GetDeviceCaps(HDC, int index) {
  RECT screen = Backend().ScreenRect();
  switch (index) {
    case HORZRES: return Width(screen);
    case VERTRES: return Height(screen);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return static_cast<int>(GetDpiForSystem());
    default: return 0;
  }
}

// Returns what was selected before, so the caller can put it back. Null means an unknown handle or
// a bitmap for a DC that is not a memory DC.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto* dc = FindDc(handle);
  auto* gdi = FindGdiObject(object);
  if (!dc || !gdi) return nullptr;
  switch (gdi->kind) {
    case GdiKind::Bitmap: {
      if (dc->kind != DcKind::Memory) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(gdi);
      HGDIOBJ old = dc->bitmap;
      // Taking the old bitmap off before counting the new one leaves the count unchanged when the
      // same bitmap is selected again.
      if (auto* previous = FindBitmap(old)) --previous->selectedIn;
      ++bitmap->selectedIn;
      dc->bitmap = static_cast<HBITMAP>(object);
      BindBitmap(dc, bitmap);
      return old;
    }
    case GdiKind::Brush: {
      HGDIOBJ old = dc->brush;
      dc->brush = object;
      // A DC with no brush chosen yet reports the white stock brush, so the caller has a valid
      // handle to restore.
      return old ? old : GetStockObject(WHITE_BRUSH);
    }
    case GdiKind::Palette: return SelectPalette(handle, object, FALSE);
    case GdiKind::Region: return reinterpret_cast<HGDIOBJ>(1);  // SIMPLEREGION
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiObject* object;
  {
    std::lock_guard<std::mutex> lock(gdiMutex);
    auto it = Objects().find(handle);
    if (it == Objects().end()) return FALSE;
    object = it->second;
    // Stock brushes and palettes report success but stay registered, since GetStockObject keeps
    // handing out the same handles.
    if (object->kind == GdiKind::Brush && static_cast<BrushObject*>(object)->stock) return TRUE;
    if (object->kind == GdiKind::Palette) return TRUE;
    // A bitmap still selected into a DC is not deleted, as on Windows.
    if (object->kind == GdiKind::Bitmap && static_cast<BitmapObject*>(object)->selectedIn > 0)
      return FALSE;
    Objects().erase(it);
  }
  // By now the handle is off the registry, so no new lookup can find the object.
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  static HGDIOBJ white = nullptr, black = nullptr, hollow = nullptr, palette = nullptr;
  static std::once_flag once;
  // The stock objects are made together on first use, exactly once even with several threads.
  // Register locks gdiMutex, so GetStockObject must not be called while it is held.
  std::call_once(once, [] {
    auto make = [](COLORREF colour, bool isHollow) {
      auto* brush = new BrushObject();
      brush->colour = colour;
      brush->hollow = isHollow;
      brush->stock = true;
      return Register(brush);
    };
    white = make(RGB(255, 255, 255), false);
    black = make(RGB(0, 0, 0), false);
    hollow = make(0, true);
    palette = Register(new GdiObject(GdiKind::Palette));
  });
  switch (index) {
    case WHITE_BRUSH: return white;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return hollow;
    case DEFAULT_PALETTE: return palette;
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto* dc = FindDc(handle);
  if (!dc) return nullptr;
  return type == OBJ_BITMAP ? static_cast<HGDIOBJ>(dc->bitmap) : dc->brush;
}

// The result is the number of bytes written, which tells the caller whether it got a BITMAP or the
// larger DIBSECTION; without a buffer it is the size of a BITMAP. Only bitmaps are described,
// other objects give 0.
int GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
  auto* bitmap = FindBitmap(handle);
  if (!bitmap) return 0;
  cairo_surface_t* surface = bitmap->surface;
  BITMAP info;
  info.bmWidth = cairo_image_surface_get_width(surface);
  info.bmHeight = cairo_image_surface_get_height(surface);
  info.bmWidthBytes = cairo_image_surface_get_stride(surface);
  info.bmBitsPixel = 32;
  info.bmBits = bitmap->dibSection ? cairo_image_surface_get_data(surface) : nullptr;
  if (!out) return sizeof(BITMAP);
  if (size >= static_cast<int>(sizeof(DIBSECTION)) && bitmap->dibSection) {
    DIBSECTION section;
    section.dsBm = info;
    section.dsBmih.biWidth = info.bmWidth;
    // The sign carries the row order, positive for bottom-up, whereas bmHeight is positive either
    // way.
    section.dsBmih.biHeight = bitmap->bottomUp ? info.bmHeight : -info.bmHeight;
    section.dsBmih.biBitCount = 32;
    section.dsBmih.biSizeImage = static_cast<DWORD>(info.bmWidthBytes * info.bmHeight);
    std::memcpy(out, &section, sizeof(section));
    return sizeof(DIBSECTION);
  }
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  std::memcpy(out, &info, sizeof(info));
  return sizeof(BITMAP);
}

HGDIOBJ SelectPalette(HDC handle, HGDIOBJ palette, BOOL) {
  auto* dc = FindDc(handle);
  if (!dc) return nullptr;
  HGDIOBJ old = dc->palette ? dc->palette : GetStockObject(DEFAULT_PALETTE);
  // The palette is only remembered, so that the next call can return it; drawing takes its colours
  // straight from the 32-bit pixels.
  dc->palette = palette;
  return old;
}

UINT RealizePalette(HDC) { return 0; }

// ---- bitmaps ------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  auto* bitmap = new BitmapObject();
  bitmap->surface = NewImage(width, height);
  return static_cast<HBITMAP>(Register(bitmap));
}

// Accepts 32-bit pictures only. The bitmap's surface owns the pixel memory, so the pointer stored
// in bits is valid only until the bitmap is deleted.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biWidth <= 0 ||
      info->bmiHeader.biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* bitmap = new BitmapObject();
  bitmap->surface = NewImage(info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight));
  // A height of 100 means bottom-up and -100 top-down; both get a surface of 100 rows.
  bitmap->bottomUp = info->bmiHeader.biHeight > 0;
  bitmap->dibSection = true;
  if (bits) *bits = cairo_image_surface_get_data(bitmap->surface);
  return static_cast<HBITMAP>(Register(bitmap));
}

// The surface is lent, without a new reference, and its rows are in memory order: a bottom-up
// bitmap appears upside down in it.
cairo_surface_t* GetBitmapCairoSurface(HBITMAP handle) {
  auto* bitmap = FindBitmap(handle);
  if (!bitmap) return nullptr;
  cairo_surface_mark_dirty(bitmap->surface);
  return bitmap->surface;
}

HBITMAP CreateBitmapForCairoSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  auto* bitmap = new BitmapObject();
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    // Shared, not copied: drawing on the bitmap changes the caller's surface too. Other formats
    // are painted into a new ARGB32 image, since the pixel code here assumes four bytes per pixel.
    bitmap->surface = cairo_surface_reference(surface);
  } else {
    bitmap->surface = NewImage(cairo_image_surface_get_width(surface),
                               cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(bitmap->surface);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return static_cast<HBITMAP>(Register(bitmap));
}

// Works in two steps: a call without bits fills in the header, so the caller can size its buffer,
// and a call with bits copies rows. Returns the rows copied, 0 on a format or width mismatch, as
// nothing is converted beyond 24 and 32 bits or scaled.
int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
  auto* bitmap = FindBitmap(handle);
  if (!bitmap || !info) return 0;
  cairo_surface_t* surface = bitmap->surface;
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (!bits) {
    header.biWidth = width;
    // A positive height asks for bottom-up rows if the caller passes this header back unchanged.
    header.biHeight = height;
    header.biPlanes = 1;
    if (header.biBitCount == 0) header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = RowBytes(width, header.biBitCount) * static_cast<DWORD>(height);
    return height;
  }
  int bitCount = header.biBitCount;
  if (bitCount != 24 && bitCount != 32) return 0;
  if (header.biWidth != width) return 0;
  bool topDown = header.biHeight < 0;
  DWORD rowBytes = RowBytes(width, bitCount);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  auto* out = static_cast<unsigned char*>(bits);
  UINT copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    int logicalRow = topDown ? static_cast<int>(start + i) : height - 1 - static_cast<int>(start + i);
    if (logicalRow < 0 || logicalRow >= height) break;
    int memoryRow = bitmap->bottomUp ? height - 1 - logicalRow : logicalRow;
    const unsigned char* in = data + static_cast<ptrdiff_t>(memoryRow) * stride;
    unsigned char* row = out + static_cast<size_t>(i) * rowBytes;
    // Clears the padding at the end of 24-bit rows, which the pixel loop does not reach.
    std::memset(row, 0, rowBytes);
    for (int x = 0; x < width; ++x) {
      const unsigned char* pixel = in + x * 4;  // B, G, R, A in memory
      unsigned char* target = row + x * (bitCount / 8);
      target[0] = pixel[0];
      target[1] = pixel[1];
      target[2] = pixel[2];
      if (bitCount == 32) target[3] = pixel[3];
    }
    ++copied;
  }
  header.biSizeImage = rowBytes * static_cast<DWORD>(std::abs(header.biHeight));
  return static_cast<int>(copied);
}

// The reverse of GetDIBits, with the same row mapping and the same limits on width and depth.
// Lines past the picture's edge end the copy, and the result counts those stored.
int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT) {
  auto* bitmap = FindBitmap(handle);
  if (!bitmap || !info || !bits) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  int bitCount = header.biBitCount;
  cairo_surface_t* surface = bitmap->surface;
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  if ((bitCount != 24 && bitCount != 32) || header.biWidth != width) return 0;
  cairo_surface_flush(surface);
  bool topDown = header.biHeight < 0;
  DWORD rowBytes = RowBytes(width, bitCount);
  int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  auto* in = static_cast<const unsigned char*>(bits);
  UINT copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    int logicalRow = topDown ? static_cast<int>(start + i) : height - 1 - static_cast<int>(start + i);
    if (logicalRow < 0 || logicalRow >= height) break;
    int memoryRow = bitmap->bottomUp ? height - 1 - logicalRow : logicalRow;
    unsigned char* out = data + static_cast<ptrdiff_t>(memoryRow) * stride;
    const unsigned char* row = in + static_cast<size_t>(i) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const unsigned char* pixel = row + x * (bitCount / 8);
      out[x * 4 + 0] = pixel[0];
      out[x * 4 + 1] = pixel[1];
      out[x * 4 + 2] = pixel[2];
      // 24-bit input has no alpha, so its pixels are made opaque; 32-bit input keeps its fourth
      // byte as given.
      out[x * 4 + 3] = bitCount == 32 ? pixel[3] : 0xFF;
    }
    ++copied;
  }
  // The pixels were written behind Cairo's back; this makes it drop anything it cached about the
  // surface.
  cairo_surface_mark_dirty(surface);
  return static_cast<int>(copied);
}

// ---- blits ----------------------------------------------------------------------------------

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  return Blit(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
  return Blit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

// Blit tells only HALFTONE apart, which smooths; any other mode picks the nearest pixel.
int SetStretchBltMode(HDC handle, int mode) {
  auto* dc = FindDc(handle);
  if (!dc) return 0;
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

// ---- brushes and regions -----------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* brush = new BrushObject();
  brush->colour = colour;
  return static_cast<HBRUSH>(Register(brush));
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto* dc = FindDc(handle);
  auto* object = FindGdiObject(brushHandle);
  if (!dc || !rect || !object || object->kind != GdiKind::Brush) return 0;
  auto* brush = static_cast<BrushObject*>(object);
  // A hollow brush paints nothing, yet that counts as success.
  if (brush->hollow) return 1;
  cairo_t* cr = dc->context;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, GetRValue(brush->colour) / 255.0, GetGValue(brush->colour) / 255.0,
                       GetBValue(brush->colour) / 255.0);
  cairo_rectangle(cr, rect->left, rect->top, Width(*rect), Height(*rect));
  cairo_fill(cr);
  cairo_restore(cr);
  NoteTouched(dc, rect->left, rect->top, Width(*rect), Height(*rect));
  return 1;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new RegionObject();
  region->rect = RECT{left, top, right, bottom};
  return static_cast<HRGN>(Register(region));
}

// A region object holds a single rectangle, so the corner sizes are not kept and the corners
// belong to the region.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int, int) {
  return CreateRectRgn(left, top, right, bottom);
}

// ---- rectangles ------------------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(const RECT* rect) {
  // A missing rectangle counts as empty, and so does one whose edges are reversed.
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  // The right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
         point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  OffsetRectBy(*rect, dx, dy);
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  // Negative amounts shrink the rectangle, and too large ones turn it inside out, which
  // IsRectEmpty then reports as empty.
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Worked out in a local first, so out may be the same rectangle as a or b. Rectangles that only
  // share an edge do not intersect.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle adds nothing, wherever it lies; otherwise one at (0, 0) would stretch the
  // union to the origin. NoteTouched relies on this and on out being allowed to equal a.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  // A null pointer equals nothing, not even another null.
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL CopyRect(LPRECT out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}

BOOL SaveBitmapImage(HBITMAP handle, const char* pngPath) {
  auto* bitmap = FindBitmap(handle);
  if (!bitmap || !pngPath) return FALSE;
  cairo_surface_flush(bitmap->surface);
  const int width = cairo_image_surface_get_width(bitmap->surface);
  const int height = cairo_image_surface_get_height(bitmap->surface);
  // A PNG is stored top row first, so a bottom-up bitmap is turned over on the way into this
  // temporary image; the bitmap itself stays as it was.
  cairo_surface_t* upright = NewImage(width, height);
  cairo_t* cr = cairo_create(upright);
  ApplyBitmapOrientation(cr, bitmap);
  cairo_set_source_surface(cr, bitmap->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(upright, pngPath) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(upright);
  // A failed write may leave a partial file behind, so it is removed; this also removes a file
  // that stood at that path before.
  if (!written) std::remove(pngPath);
  return written ? TRUE : FALSE;
}
