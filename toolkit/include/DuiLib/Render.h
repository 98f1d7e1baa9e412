// Image strings, loaded images and fonts, and the painting functions every
// control draws with (Cairo for shapes and pictures, Pango for text).
#pragma once

#include <memory>
#include <vector>

#include "DuiLib/DuiString.h"
#include "platform/wintypes.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

// DrawText flags, with their Windows values.
#ifndef DT_LEFT
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#endif

namespace DuiLib {

class CPaintManagerUI;

// A picture ready to draw, premultiplied ARGB.
struct TImageInfo {
  cairo_surface_t* surface = nullptr;
  int nX = 0;
  int nY = 0;
  bool bAlpha = true;
  DWORD dwMask = 0;
  // The scale (percent) the picture was made for: 100, or the @-variant's number.
  int nScale = 100;
  ~TImageInfo();
};

// An image string taken apart: a plain file name, or file='...' with its options.
struct TDrawInfo {
  CDuiString sDrawString;
  CDuiString sImageName;
  bool bHasDest = false;
  RECT rcDest;
  bool bHasSource = false;
  RECT rcSource;
  RECT rcCorner;
  bool bHole = false;
  bool bTiledX = false;
  bool bTiledY = false;
  BYTE uFade = 255;
  DWORD dwMask = 0;
  bool bValid = false;

  void Parse(const wchar_t* drawString);
};

// Parses "l,t,r,b" (blanks allowed); false unless four integers are there.
bool ParseRect(const wchar_t* text, RECT& out);
// Parses "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or decimal; false on junk.
bool ParseColor(const wchar_t* text, DWORD& out);

// A font of a window: Pango description plus the metrics layout needs.
struct TFontInfo {
  CDuiString sFontName;
  int iSize = 12;  // pixels at 100 percent
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
};

// Limits all drawing on a device context to a rectangle while it lives: a
// container paints each child inside one, so that nothing a child draws (its
// text, border or own painting) reaches past the part of the container shown.
// Without a rectangle it lifts every clip instead, for what must cross the whole
// window whatever control draws it (the layout-editing mode's guide lines).
class CClipScope {
 public:
  CClipScope(HDC hDC, const RECT& rc);
  explicit CClipScope(HDC hDC);
  ~CClipScope();
  CClipScope(const CClipScope&) = delete;
  CClipScope& operator=(const CClipScope&) = delete;

 private:
  cairo_t* m_cr = nullptr;
};

class CRenderEngine {
 public:
  // Decodes PNG, JPEG, BMP or GIF bytes; null when they are not a picture.
  static TImageInfo* LoadImageFromMemory(const unsigned char* data, size_t size, DWORD mask = 0);
  // Wraps a copy of 32-bit BGRA pixels (rows top-down, width*4 bytes each).
  static TImageInfo* LoadImageFromPixels(const unsigned char* bgra, int width, int height, bool alpha);
  static void FreeImage(TImageInfo* image) { delete image; }
  // Another holder of the same pixels, for a second window's image table.
  static TImageInfo* ShareImage(const TImageInfo& image);
  // A picture of the resource archive as a bitmap of the window layer, for what takes
  // bitmaps rather than image strings (menu items); the caller deletes it with
  // DeleteObject. Null when the archive has no such picture.
  static HBITMAP LoadBitmapFromResource(const wchar_t* name);
  // The frames of an animated GIF, each composed in full, with their display
  // times in milliseconds; empty when the bytes are not a GIF.
  static std::vector<std::unique_ptr<TImageInfo>> LoadGifFrames(const unsigned char* data, size_t size,
                                                                std::vector<int>& frameTimes);

  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD penColor);
  static void DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD penColor);
  static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD penColor);
  static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text,
                       DWORD textColor, int font, UINT style);
  static SIZE GetTextSize(HDC hDC, CPaintManagerUI* manager, const wchar_t* text, int font, UINT style);
  static bool DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                        TDrawInfo& drawInfo);
  static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem,
                              const RECT& rcPaint, const wchar_t* image, const wchar_t* modify = nullptr);

  // The same drawing onto a Cairo context, for the window layer and tests.
  static void DrawColor(cairo_t* cr, const RECT& rc, DWORD color);
  static void DrawRect(cairo_t* cr, const RECT& rc, int size, DWORD penColor);
  static void DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, const wchar_t* text,
                       DWORD textColor, int font, UINT style);
  static SIZE GetTextSize(cairo_t* cr, CPaintManagerUI* manager, const wchar_t* text, int font, UINT style);
  static bool DrawImage(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                        TDrawInfo& drawInfo);
  // Draws an image's source rectangle into dest; corner cells keep their size
  // (nine-grid) and hole leaves the middle cell undrawn.
  static void DrawImage(cairo_t* cr, const TImageInfo* image, const RECT& rcDest, const RECT& rcPaint,
                        const RECT& rcSource, const RECT& rcCorner, BYTE fade, bool hole,
                        bool tiledX, bool tiledY);
};

}  // namespace DuiLib
