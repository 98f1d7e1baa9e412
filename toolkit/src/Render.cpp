/*
 * Turns pictures, text and simple shapes into Cairo drawing, and decodes the pictures first. An
 * image string is parsed into a TDrawInfo, the manager hands out the picture for that name and
 * mask, and DrawCell paints it as one cell or as nine. Text is measured and drawn through the same
 * Pango layout builder. The HDC forms look up the Cairo context behind the handle and share the
 * code of the cairo_t forms or draw on it directly. Picture surfaces are reference counted, and
 * painting is bracketed by save and restore, so clips and colours do not leak into the caller's
 * drawing.
 */
#include "DuiLib/Render.h"

#include <FreeImage.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "DuiLib/PaintManager.h"
#include "TextCodec.h"
#include "common/PictureBounds.h"
#include "platform/cairo_dc.h"

namespace DuiLib {

constexpr double kPi = 3.14159265358979323846;
// No screen shows more of a picture's longer side than this.
constexpr int kLargestShownSide = 4096;

// Gives back one surface reference, not necessarily the last one. Whatever copies the struct must
// therefore take a reference for the copy, as ShareImage does.
TImageInfo::~TImageInfo() {
  if (surface) cairo_surface_destroy(surface);
}

// ---------------------------------------------------------------- parsing

bool ParseRect(const wchar_t* text, RECT& out) {
  if (!text) return false;
  // The numbers are gathered here and stored only once the whole text has proved good, so a failed
  // parse leaves out as it was. Blanks may stand on either side of a number: " 1, 2 ,3,4" passes,
  // while "1,2,3" and "1,2,3,4,5" fail.
  long values[4];
  const wchar_t* p = text;
  for (int i = 0; i < 4; ++i) {
    while (*p == L' ') ++p;
    wchar_t* end = nullptr;
    values[i] = wcstol(p, &end, 10);
    // wcstol leaves end at its start when it finds no digits, which is how an empty field such as
    // the one in "1,,3,4" is told from a real 0.
    if (end == p) return false;
    p = end;
    while (*p == L' ') ++p;
    if (i < 3) {
      if (*p != L',') return false;
      ++p;
    }
  }
  if (*p != L'\0') return false;
  out = RECT{static_cast<LONG>(values[0]), static_cast<LONG>(values[1]), static_cast<LONG>(values[2]),
             static_cast<LONG>(values[3])};
  return true;
}

// Reads "#RRGGBB", "#AARRGGBB", the same with a 0x prefix, or a plain decimal number. "#FF8000"
// becomes 0xFFFF8000, while "#80FF8000" keeps its own alpha of 0x80. Decimal text gets no alpha
// added, so "255" stays 0x000000FF, which DrawColor treats as invisible and DrawText as opaque
// blue. On failure out is not touched.
bool ParseColor(const wchar_t* text, DWORD& out) {
  if (!text) return false;
  while (*text == L' ') ++text;
  int base = 10;
  if (*text == L'#') {
    ++text;
    base = 16;
  } else if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    text += 2;
    base = 16;
  }
  if (!*text) return false;
  wchar_t* end = nullptr;
  unsigned long value = wcstoul(text, &end, base);
  if (*end != L'\0') return false;
  // Six hex digits name an opaque colour.
  if (base == 16 && end - text <= 6) value |= 0xFF000000ul;
  out = static_cast<DWORD>(value);
  return true;
}

namespace {

bool IsKeyChar(wchar_t ch) { return iswalnum(ch) || ch == L'_'; }

// Parses  key='value' key2="value2" ...  strictly; false when the text is
// anything else (then it is a plain file name, which may hold ' or =).
bool ParseImageAttributes(const std::wstring& text, std::vector<std::pair<std::wstring, std::wstring>>& out) {
  size_t i = 0, n = text.size();
  auto skipBlanks = [&] { while (i < n && iswspace(text[i])) ++i; };
  skipBlanks();
  if (i == n) return false;
  while (i < n) {
    size_t keyStart = i;
    while (i < n && IsKeyChar(text[i])) ++i;
    if (i == keyStart) return false;
    std::wstring key = text.substr(keyStart, i - keyStart);
    skipBlanks();
    if (i >= n || text[i] != L'=') return false;
    ++i;
    skipBlanks();
    if (i >= n || (text[i] != L'\'' && text[i] != L'"')) return false;
    wchar_t quote = text[i++];
    size_t valueStart = i;
    while (i < n && text[i] != quote) ++i;
    if (i >= n) return false;
    out.emplace_back(key, text.substr(valueStart, i - valueStart));
    ++i;
    // A closing quote must be followed by a blank or the end. A name like a='1'.png fails here and
    // so stays a plain file name.
    if (i < n && !iswspace(text[i])) return false;
    skipBlanks();
  }
  return true;
}

}  // namespace

// Resets the object, then fills it from either a plain file name or an attribute list. Null or
// empty text leaves the defaults in place. Otherwise bValid ends up true even for a list that
// could not be read, because that text is then kept whole as the image name. Attributes are
// applied in order, so a repeated key takes its last value, which DrawImageString relies on.
void TDrawInfo::Parse(const wchar_t* drawString) {
  *this = TDrawInfo();
  sDrawString = drawString;
  if (!drawString || !*drawString) return;
  std::wstring text = drawString;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  if (!ParseImageAttributes(text, attributes)) {
    sImageName = drawString;
    bValid = true;
    return;
  }
  // Stays true only while each key is recognised and each checked value parses. One bad option,
  // such as fade='300', discards the whole list rather than just that option.
  bool known = true;
  for (auto& [key, value] : attributes) {
    std::wstring k = key;
    for (auto& ch : k) ch = static_cast<wchar_t>(towlower(ch));
    if (k == L"file" || k == L"res") {
      sImageName = value.c_str();
    } else if (k == L"restype") {
    } else if (k == L"dest") {
      bHasDest = ParseRect(value.c_str(), rcDest);
      known = known && bHasDest;
    } else if (k == L"source") {
      bHasSource = ParseRect(value.c_str(), rcSource);
      known = known && bHasSource;
    } else if (k == L"corner") {
      known = known && ParseRect(value.c_str(), rcCorner);
    } else if (k == L"hole") {
      bHole = wcscasecmp(value.c_str(), L"true") == 0;
    } else if (k == L"xtiled") {
      bTiledX = wcscasecmp(value.c_str(), L"true") == 0;
    } else if (k == L"ytiled") {
      bTiledY = wcscasecmp(value.c_str(), L"true") == 0;
    } else if (k == L"fade") {
      wchar_t* end = nullptr;
      long fade = wcstol(value.c_str(), &end, 10);
      known = known && *end == L'\0' && fade >= 0 && fade <= 255;
      // The range test above has already decided whether the list is accepted; the clamp only
      // keeps the narrowing to BYTE well defined for a value that is about to be thrown away.
      uFade = static_cast<BYTE>(std::clamp(fade, 0l, 255l));
    } else if (k == L"mask") {
      known = known && ParseColor(value.c_str(), dwMask);
    } else {
      known = false;
    }
  }
  // An attribute list without a file, or with an option we cannot read, is
  // taken for a plain file name, which then simply is not found.
  if (!known || sImageName.IsEmpty()) {
    *this = TDrawInfo();
    sDrawString = drawString;
    sImageName = drawString;
  }
  bValid = true;
}

// ---------------------------------------------------------------- images

namespace {

// Returns null when Cairo cannot create the surface, for instance because of its size. Cairo
// reports that through an error surface and not a null pointer, hence the status check. On success
// the caller owns the image, and its pixels still have to be filled in.
TImageInfo* MakeImage(int width, int height, bool alpha) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* image = new TImageInfo;
  image->surface = surface;
  image->nX = width;
  image->nY = height;
  image->bAlpha = alpha;
  return image;
}

// Copies straight (not premultiplied) BGRA rows into the image, applying the
// colour key: pixels of the mask colour become transparent.
void FillImage(TImageInfo* image, const unsigned char* bgra, size_t stride, bool bottomUp, DWORD mask) {
  // Cairo requires a flush before its pixels are written directly and a mark_dirty afterwards;
  // without them it may go on using stale cached contents.
  cairo_surface_flush(image->surface);
  unsigned char* dest = cairo_image_surface_get_data(image->surface);
  int destStride = cairo_image_surface_get_stride(image->surface);
  for (int y = 0; y < image->nY; ++y) {
    // A bottom-up source is read from its last row: for a picture 10 rows high, y = 0 takes source
    // row 9. The source stride and Cairo's stride are kept apart because either may pad its rows.
    const unsigned char* src = bgra + stride * static_cast<size_t>(bottomUp ? image->nY - 1 - y : y);
    auto* row = reinterpret_cast<std::uint32_t*>(dest + static_cast<size_t>(destStride) * static_cast<size_t>(y));
    for (int x = 0; x < image->nX; ++x) {
      unsigned b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2];
      // Without bAlpha the fourth byte is ignored and the pixel counts as opaque, since sources
      // without transparency may leave any value there.
      unsigned a = image->bAlpha ? src[x * 4 + 3] : 255;
      // Only the lower 24 bits are compared, but the whole mask decides whether there is a key at
      // all. A black key written as #000000 arrives from ParseColor as 0xFF000000, so it is
      // non-zero and works; a mask of 0 means no key.
      if (mask && ((r << 16) | (g << 8) | b) == (mask & 0xFFFFFF)) a = 0;
      // ARGB32 holds premultiplied colour in one native 32-bit word. A red of 200 at alpha 128 is
      // stored as 200 * 128 / 255 = 100, and a keyed pixel becomes 0 in all four channels.
      row[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  }
  cairo_surface_mark_dirty(image->surface);
}

}  // namespace

// Returns a new image that the caller must delete, or null when the data is empty, unreadable or
// over the budget. FreeImage reads the caller's bytes in place, so they must stay put until the
// memory handle is closed at the end. Each FreeImage object is released on every path that created
// it.
TImageInfo* CRenderEngine::LoadImageFromMemory(const unsigned char* data, size_t size, DWORD mask) {
  if (!data || size == 0) return nullptr;
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
  if (!memory) return nullptr;
  TImageInfo* image = nullptr;
  // The size is read first: a picture over the budget is not drawn, and a large JPEG is
  // decoded no larger than any screen shows it.
  auto header = picture_bounds::ReadPictureHeader(data, size);
  auto reduction = header ? picture_bounds::BoundedLoadFlags(*header, kLargestShownSide) : std::nullopt;
  FIBITMAP* bitmap = reduction ? FreeImage_LoadFromMemory(static_cast<FREE_IMAGE_FORMAT>(header->format), memory, *reduction) : nullptr;
  if (bitmap) {
    // Transparency is asked of the bitmap as it was loaded. After the conversion every bitmap has
    // 32 bits, so the depth would no longer tell anything.
    bool alpha = FreeImage_IsTransparent(bitmap) || FreeImage_GetBPP(bitmap) == 32;
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    if (converted) {
      int width = static_cast<int>(FreeImage_GetWidth(converted));
      int height = static_cast<int>(FreeImage_GetHeight(converted));
      image = width > 0 && height > 0 ? MakeImage(width, height, alpha) : nullptr;
      if (image) {
        // FreeImage keeps rows bottom-up in BGRA order on little-endian machines.
        FillImage(image, FreeImage_GetBits(converted), FreeImage_GetPitch(converted), true, mask);
        image->dwMask = mask;
      }
      FreeImage_Unload(converted);
    }
    FreeImage_Unload(bitmap);
  }
  FreeImage_CloseMemory(memory);
  return image;
}

// Makes a second owner of the same pixels. The struct copy duplicates only the surface pointer, so
// a reference is added to match the extra destroy in the copy's destructor. Changes to the pixels
// show in both images.
TImageInfo* CRenderEngine::ShareImage(const TImageInfo& image) {
  auto* shared = new TImageInfo(image);
  if (shared->surface) cairo_surface_reference(shared->surface);
  return shared;
}

HBITMAP CRenderEngine::LoadBitmapFromResource(const wchar_t* name) {
  std::vector<unsigned char> bytes;
  if (!name || !CPaintManagerUI::GetResourceFile(name, bytes)) return nullptr;
  std::unique_ptr<TImageInfo> image(LoadImageFromMemory(bytes.data(), bytes.size()));
  // The bitmap takes its own reference to the picture's surface.
  return image ? CreateBitmapForCairoSurface(image->surface) : nullptr;
}

// Decodes a GIF into whole frames, with frameTimes kept in step: entry i is the delay of frame i
// in milliseconds. Data that is not a GIF, or does not fit the budget, gives two empty lists. When
// a later frame fails or passes the budget, the loop stops and the frames decoded so far are
// returned.
std::vector<std::unique_ptr<TImageInfo>> CRenderEngine::LoadGifFrames(const unsigned char* data, size_t size,
                                                                       std::vector<int>& frameTimes) {
  std::vector<std::unique_ptr<TImageInfo>> frames;
  frameTimes.clear();
  if (!data || size == 0) return frames;
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
  if (!memory) return frames;
  if (FreeImage_GetFileTypeFromMemory(memory, static_cast<int>(size)) == FIF_GIF) {
    // GIF_PLAYBACK composes every frame over the ones before it, as a player shows them.
    auto header = picture_bounds::ReadPictureHeader(data, size);
    FIMULTIBITMAP* gif = header && picture_bounds::FitsDecodeBudget(header->width, header->height)
                             ? FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory, GIF_PLAYBACK)
                             : nullptr;
    if (gif) {
      int count = FreeImage_GetPageCount(gif);
      // Every frame is a whole screen: all of them together keep to the budget too.
      std::uint64_t pixels = 0;
      for (int i = 0; i < count; ++i) {
        pixels += std::uint64_t(header->width) * std::uint64_t(header->height);
        // The sum is checked before the page is locked, so the frame that would pass the limit is
        // never decoded. The sum is 64 bits wide so that many large frames cannot wrap it.
        if (pixels > picture_bounds::kLargestDecodedPixels) break;
        FIBITMAP* page = FreeImage_LockPage(gif, i);
        if (!page) break;
        int frameTime = 100;
        FITAG* tag = nullptr;
        if (FreeImage_GetMetadata(FIMD_ANIMATION, page, "FrameTime", &tag) && tag &&
            FreeImage_GetTagType(tag) == FIDT_LONG)
          frameTime = static_cast<int>(*static_cast<const LONG*>(FreeImage_GetTagValue(tag)));
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(page);
        // The converted bitmap is a separate copy, so the page can be unlocked at once. FALSE says
        // that the page was not changed.
        FreeImage_UnlockPage(gif, page, FALSE);
        if (!converted) break;
        int width = static_cast<int>(FreeImage_GetWidth(converted));
        int height = static_cast<int>(FreeImage_GetHeight(converted));
        TImageInfo* image = width > 0 && height > 0 ? MakeImage(width, height, true) : nullptr;
        if (image) {
          FillImage(image, FreeImage_GetBits(converted), FreeImage_GetPitch(converted), true, 0);
          frames.emplace_back(image);
          // Delays of 10 ms or less, including 0 and negative values, are replaced by 100 ms: 10
          // becomes 100, while 20 stays 20. This keeps a GIF without a usable delay from spinning.
          frameTimes.push_back(frameTime > 10 ? frameTime : 100);
        }
        FreeImage_Unload(converted);
      }
      // The multipage bitmap reads from the memory handle, so it has to be closed before that
      // handle is.
      FreeImage_CloseMultiBitmap(gif, 0);
    }
  }
  FreeImage_CloseMemory(memory);
  return frames;
}

// Expects top-down rows with no padding: a width of 10 means 40 bytes per row, and bgra must hold
// width * height * 4 bytes. The colours are straight, as FillImage does the premultiplying. The
// pixels are copied, and the caller owns the result.
TImageInfo* CRenderEngine::LoadImageFromPixels(const unsigned char* bgra, int width, int height, bool alpha) {
  if (!bgra || width <= 0 || height <= 0) return nullptr;
  TImageInfo* image = MakeImage(width, height, alpha);
  if (image) FillImage(image, bgra, static_cast<size_t>(width) * 4, false, 0);
  return image;
}

// ---------------------------------------------------------------- drawing

namespace {

// Colours are 0xAARRGGBB, not the 0x00BBGGRR order of a GDI COLORREF. 0x80FF0000 gives red at an
// alpha of 128 / 255, about one half.
void SetColor(cairo_t* cr, DWORD color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                        (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

// Writes out in any case, but it is a usable rectangle only when the result is true. Rectangles
// that merely touch count as apart, because right and bottom are exclusive.
bool Intersect(RECT& out, const RECT& a, const RECT& b) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  return out.left < out.right && out.top < out.bottom;
}

// A Cairo clip can only shrink, so this adds to whatever clip is already set. Callers save the
// context first and restore it to get the old clip back.
void ClipTo(cairo_t* cr, const RECT& rc) {
  cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_clip(cr);
}

// Draws the source cell (sx, sy, sw, sh) of the picture stretched, or tiled, into the dest cell.
void DrawCell(cairo_t* cr, cairo_surface_t* surface, double dx, double dy, double dw, double dh, double sx,
              double sy, double sw, double sh, double alpha, bool tiledX, bool tiledY) {
  // Besides guarding the divisions below, this drops the empty cells a nine-cell picture has when
  // a corner inset is 0 or the corners use up the whole destination.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  // The origin now lies at the cell's corner, and the scale maps source size to destination size:
  // 10 source pixels over 30 wide give a factor of 3. A tiled axis keeps a factor of 1 and repeats
  // instead. The clip was set before this, so it stays in destination coordinates.
  cairo_scale(cr, tiledX ? 1.0 : dw / sw, tiledY ? 1.0 : dh / sh);
  // The cell's own pixels only: a sub-surface keeps neighbouring cells from
  // bleeding in when the cell is stretched or repeated.
  cairo_surface_t* cell = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
  // Repeating applies to both axes even when one is tiled, which does no harm because the other
  // axis is scaled to fill the cell exactly once. Padding repeats the edge pixels, so a stretched
  // cell does not fade to transparent at its border.
  cairo_pattern_set_extend(pattern, tiledX || tiledY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(cell);
  cairo_restore(cr);
}

cairo_t* ContextOf(HDC hDC) { return hDC ? GetDcCairoContext(hDC) : nullptr; }

// Cairo keeps coordinates in 24.8 fixed point and X in 16 bits: an edge far outside
// the window (a recognised box at 2^24) wraps around and is drawn across it. Each edge
// is pulled in to `margin` pixels outside what can be drawn, which leaves the same
// pixels drawn.
RECT WithinReach(cairo_t* cr, const RECT& rc, int margin) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The extents come back in the context's current coordinates, the same ones the rectangle uses.
  // With a clip from 0 to 800 and a margin of 1, a right edge at 2^24 becomes 801. A rectangle
  // wholly outside collapses to zero size beyond the visible part.
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const auto bound = [](double value) {
    // Limits the value before the cast, since converting a double that does not fit into a LONG is
    // undefined, and leaves room for adding the margin.
    return static_cast<LONG>(std::clamp(value, -1e9, 1e9));
  };
  const LONG left = bound(std::floor(x1)) - margin, top = bound(std::floor(y1)) - margin;
  const LONG right = bound(std::ceil(x2)) + margin, bottom = bound(std::ceil(y2)) + margin;
  return RECT{std::clamp(rc.left, left, right), std::clamp(rc.top, top, bottom), std::clamp(rc.right, left, right),
              std::clamp(rc.bottom, top, bottom)};
}

}  // namespace

// Narrows the clip for as long as the object lives. Scopes on one context must end in the reverse
// order of their creation, because Cairo's saved states form a stack. Without a context the object
// does nothing.
CClipScope::CClipScope(HDC hDC, const RECT& rc) : m_cr(ContextOf(hDC)) {
  if (!m_cr) return;
  cairo_save(m_cr);
  ClipTo(m_cr, rc);
}

CClipScope::~CClipScope() {
  if (m_cr) cairo_restore(m_cr);
}

// Lifts the clip altogether instead of narrowing it, so drawing may go outside the caller's area
// until the scope ends and the saved clip returns.
CClipScope::CClipScope(HDC hDC) : m_cr(ContextOf(hDC)) {
  if (!m_cr) return;
  cairo_save(m_cr);
  cairo_reset_clip(m_cr);
}

void CRenderEngine::DrawColor(cairo_t* cr, const RECT& area, DWORD color) {
  if (!cr || (color >> 24) == 0) return;
  const RECT rc = WithinReach(cr, area, 1);
  cairo_save(cr);
  SetColor(cr, color);
  cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_fill(cr);
  cairo_restore(cr);
}

void CRenderEngine::DrawRect(cairo_t* cr, const RECT& frame, int size, DWORD penColor) {
  if (!cr || size <= 0 || (penColor >> 24) == 0) return;
  // The margin has to exceed the pen. With a size of 4 and a clip ending at 800, a frame wholly to
  // the right collapses at 805; the path below then runs from 807 back to 803, and its pen reaches
  // to 801, still out of sight.
  const RECT rc = WithinReach(cr, frame, size + 1);
  cairo_save(cr);
  SetColor(cr, penColor);
  cairo_set_line_width(cr, size);
  // The pen lies inside the rectangle, as a GDI inside-frame pen does.
  double half = size / 2.0;
  // Cairo centres a line on its path. With a left edge of 10 and a size of 3 the path lies at
  // 11.5, so the pen covers 10 to 13; the width shrinks by a full size to do the same on the
  // right.
  cairo_rectangle(cr, rc.left + half, rc.top + half, rc.right - rc.left - size, rc.bottom - rc.top - size);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Paints part of a picture into rcDest, limited to rcPaint. The source is first cut to the
// picture's bounds, so a rectangle from a skin cannot reach past the pixels. rcCorner holds four
// inset widths, not a position, measured in picture pixels and used unscaled on the destination as
// well.
void CRenderEngine::DrawImage(cairo_t* cr, const TImageInfo* image, const RECT& rcDest, const RECT& rcPaint,
                              const RECT& rcSource, const RECT& rcCorner, BYTE fade, bool hole, bool tiledX,
                              bool tiledY) {
  if (!cr || !image || !image->surface) return;
  RECT clip;
  if (!Intersect(clip, rcDest, rcPaint)) return;
  cairo_save(cr);
  ClipTo(cr, clip);
  double alpha = fade / 255.0;
  RECT s = rcSource;
  s.left = std::clamp<LONG>(s.left, 0, image->nX);
  s.right = std::clamp<LONG>(s.right, s.left, image->nX);
  s.top = std::clamp<LONG>(s.top, 0, image->nY);
  s.bottom = std::clamp<LONG>(s.bottom, s.top, image->nY);
  RECT c = rcCorner;
  // Insets wider than the source part would make its cells overlap, so they are dropped for that
  // axis alone; the other axis keeps its insets.
  if (c.left + c.right > s.right - s.left) c.left = c.right = 0;
  if (c.top + c.bottom > s.bottom - s.top) c.top = c.bottom = 0;
  const RECT& d = rcDest;
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    // With no insets the whole picture is the middle cell, so a hole leaves nothing to draw.
    if (!hole)
      DrawCell(cr, image->surface, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
               s.right - s.left, s.bottom - s.top, alpha, tiledX, tiledY);
  } else {
    // Nine cells: the corners keep their size, the edges stretch one way, the middle both.
    double dxs[4] = {double(d.left), double(d.left + c.left), double(d.right - c.right), double(d.right)};
    double dys[4] = {double(d.top), double(d.top + c.top), double(d.bottom - c.bottom), double(d.bottom)};
    double sxs[4] = {double(s.left), double(s.left + c.left), double(s.right - c.right), double(s.right)};
    double sys[4] = {double(s.top), double(s.top + c.top), double(s.bottom - c.bottom), double(s.bottom)};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if (hole && row == 1 && col == 1) continue;
        DrawCell(cr, image->surface, dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row], sxs[col],
                 sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row], alpha, tiledX && col == 1,
                 tiledY && row == 1);
      }
  }
  cairo_restore(cr);
}

// Draws a parsed image string for one item. True means there was nothing left to do, including
// when the name is empty or the item lies outside the paint area. False means a missing context or
// manager, an unparsed drawInfo, or a picture the manager could not supply. The picture is only
// borrowed here and is not released.
bool CRenderEngine::DrawImage(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              TDrawInfo& drawInfo) {
  if (!cr || !manager) return false;
  if (!drawInfo.bValid) return false;
  if (drawInfo.sImageName.IsEmpty()) return true;
  const TImageInfo* image = manager->GetImageEx(drawInfo.sImageName, drawInfo.dwMask);
  if (!image) return false;
  RECT dest = rcItem;
  if (drawInfo.bHasDest) {
    // Scaling works on a copy, because drawInfo may be drawn again and scaling it in place would
    // add up from one paint to the next.
    RECT scaled = drawInfo.rcDest;
    manager->GetDPIObj()->Scale(&scaled);
    dest.left = rcItem.left + scaled.left;
    dest.top = rcItem.top + scaled.top;
    // The dest rectangle is relative to the item, and its far edges stop at the item's. For an
    // item from 100 to 140, a scaled dest of 10 to 50 gives 110 to 140, and the picture is
    // squeezed into that width and not cut off.
    dest.right = std::min(rcItem.left + scaled.right, rcItem.right);
    dest.bottom = std::min(rcItem.top + scaled.bottom, rcItem.bottom);
  }
  RECT source{0, 0, image->nX, image->nY};
  if (drawInfo.bHasSource) source = drawInfo.rcSource;
  RECT clip;
  if (!Intersect(clip, rcItem, rcPaint)) return true;
  DrawImage(cr, image, dest, clip, source, drawInfo.rcCorner, drawInfo.uFade, drawInfo.bHole, drawInfo.bTiledX,
            drawInfo.bTiledY);
  return true;
}

// ---------------------------------------------------------------- text

namespace {

// Builds a font description the caller must free. An unknown font, or no manager, falls back to a
// default TFontInfo, which lives in this function so that info stays valid to the end.
PangoFontDescription* MakeFont(CPaintManagerUI* manager, int font) {
  const TFontInfo* info = manager ? manager->GetFontInfo(font) : nullptr;
  TFontInfo fallback;
  if (!info) info = &fallback;
  PangoFontDescription* description = pango_font_description_new();
  // The skins name Windows fonts; the CJK font stands in for them and
  // fontconfig falls back from any other name to it.
  std::wstring name = info->sFontName.str();
  std::string family = "WenQuanYi Micro Hei";
  if (!name.empty() && name != L"微软雅黑" && name != L"Microsoft YaHei" && name != L"宋体" && name != L"SimSun")
    family = WideToUtf8(name) + ",WenQuanYi Micro Hei";
  pango_font_description_set_family(description, family.c_str());
  int pixels = manager ? manager->GetDPIObj()->Scale(info->iSize) : info->iSize;
  // An absolute size is in pixels, not points, so Pango does not apply its own resolution on top
  // of the manager's scaling. Sizes below 1 are raised to 1.
  pango_font_description_set_absolute_size(description, std::max(1, pixels) * PANGO_SCALE);
  pango_font_description_set_weight(description, info->bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, info->bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// Makes the layout used for both measuring and drawing; the caller releases it with
// g_object_unref. A width of 0 or less means unlimited: the layout then keeps Pango's width of -1,
// and wrapping, ellipsis and alignment are not set up.
PangoLayout* MakeLayout(cairo_t* cr, CPaintManagerUI* manager, const wchar_t* text, int font, UINT style,
                        int width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = MakeFont(manager, font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  std::string utf8 = WideToUtf8(text ? text : L"");
  // Windows ends lines at CR LF; a lone CR would otherwise show as a break too.
  std::string cleaned;
  cleaned.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Working on single bytes is fine in UTF-8, where the bytes of longer characters are all 0x80
    // or above. "a\r\nb\rc" becomes "a\nb\nc", so a CR LF pair gives one break and not two.
    if (utf8[i] == '\r') {
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
      cleaned += '\n';
      continue;
    }
    cleaned += utf8[i];
  }
  pango_layout_set_text(layout, cleaned.c_str(), -1);
  const TFontInfo* info = manager ? manager->GetFontInfo(font) : nullptr;
  if (info && info->bUnderline) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  if (style & DT_SINGLELINE) pango_layout_set_single_paragraph_mode(layout, TRUE);
  if (width > 0) {
    // Wrapping takes precedence over an ellipsis when both are asked for. Breaking inside a word
    // is allowed only where a whole word does not fit the line.
    if (style & DT_WORDBREAK) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else if (style & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (style & (DT_CENTER | DT_RIGHT)) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_alignment(layout, (style & DT_CENTER) ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
    }
  }
  return layout;
}

// Whether every line of the layout but the last ends with a punctuation mark.
bool LinesEndAtMarks(PangoLayout* layout) {
  static const std::wstring kMarks = L"，。；：、！？,.;:!?）)";
  const std::string utf8 = pango_layout_get_text(layout);
  GSList* lines = pango_layout_get_lines_readonly(layout);
  for (GSList* item = lines; item && item->next; item = item->next) {
    const auto* line = static_cast<PangoLayoutLine*>(item->data);
    // Pango gives a line's start and length in bytes, so the UTF-8 text is cut first and converted
    // afterwards. Comparing wide characters then matches a whole mark such as "，" and not just one
    // of its bytes.
    std::wstring piece = Utf8ToWide(utf8.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)));
    while (!piece.empty() && iswspace(piece.back())) piece.pop_back();
    if (piece.empty() || kMarks.find(piece.back()) == std::wstring::npos) return false;
  }
  return true;
}

// Centred text that wraps gets the narrowest width that keeps its number of lines,
// found by measuring, so its lines come out even and no word stands alone on the
// last one. Returns the width the layout now has (the given one when unchanged).
int BalanceCentredLines(PangoLayout* layout, UINT style, int width) {
  if (!(style & DT_WORDBREAK) || !(style & DT_CENTER) || width <= 0) return width;
  const int lines = pango_layout_get_line_count(layout);
  if (lines < 2) return width;
  // Halving search in which high always keeps the line count, as the full width does at the start.
  // It relies on narrower text never needing fewer lines. For two lines of 190 and 20 pixels at a
  // width of 200, 100 is too narrow, 150 fits, and the search closes in on the smallest width that
  // still gives two.
  int low = 1, high = width;
  while (low < high) {
    const int middle = (low + high) / 2;
    pango_layout_set_width(layout, middle * PANGO_SCALE);
    if (pango_layout_get_line_count(layout) <= lines) high = middle;
    else low = middle + 1;
  }
  // Among the widths up to the full one that keep the count, the narrowest whose lines
  // all end at a mark (after "，" rather than inside a word) reads better still.
  for (int candidate = high; candidate < width; ++candidate) {
    pango_layout_set_width(layout, candidate * PANGO_SCALE);
    if (pango_layout_get_line_count(layout) == lines && LinesEndAtMarks(layout)) return candidate;
  }
  // The trials leave the layout at whatever width was measured last, so the chosen one has to be
  // set again.
  pango_layout_set_width(layout, high * PANGO_SCALE);
  return high;
}

}  // namespace

// Draws text in rc, or with DT_CALCRECT only measures it and writes the size into rc, keeping its
// left and top. Measuring uses the width of rc just when the text may wrap; otherwise the natural
// width is wanted.
void CRenderEngine::DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD textColor,
                             int font, UINT style) {
  if (!cr || !text) return;
  int width = rc.right - rc.left;
  PangoLayout* layout = MakeLayout(cr, manager, text, font, style, style & DT_CALCRECT ? (style & DT_WORDBREAK ? width : 0) : width);
  const int balancedWidth = (style & DT_CALCRECT) ? width : BalanceCentredLines(layout, style, width);
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  if (style & DT_CALCRECT) {
    rc.right = rc.left + textWidth;
    rc.bottom = rc.top + textHeight;
    g_object_unref(layout);
    return;
  }
  double y = rc.top;
  // Text taller than the rectangle sticks out evenly on both sides: 20 pixels of text in a height
  // of 10 start 5 above the top, and the clip cuts both ends unless DT_NOCLIP is set.
  if (style & DT_VCENTER) y = rc.top + ((rc.bottom - rc.top) - textHeight) / 2.0;
  else if (style & DT_BOTTOM) y = rc.bottom - textHeight;
  // Balancing narrows the layout, so its box is moved to keep the text centred: 200 wide with a
  // balanced width of 120 shifts it by 40. When nothing was balanced the shift is 0.
  double x = rc.left + (width - balancedWidth) / 2;
  // Without a layout width Pango cannot align; a single line is placed by hand.
  if (pango_layout_get_width(layout) < 0) {
    // MakeLayout gives centred and right-aligned text a layout width whenever the rectangle has
    // one, so these cases arise for a rectangle with no width. At width 0, a text of 40 pixels
    // starts 20 to the left of rc.left.
    if (style & DT_CENTER) x = rc.left + (width - textWidth) / 2.0;
    else if (style & DT_RIGHT) x = rc.right - textWidth;
  }
  cairo_save(cr);
  if (!(style & DT_NOCLIP)) ClipTo(cr, rc);
  // An alpha of 0 is taken as a colour given without alpha and made opaque, so 0x00112233 draws as
  // 0xFF112233. DrawColor and DrawRect skip such colours instead.
  SetColor(cr, textColor | ((textColor >> 24) == 0 ? 0xFF000000 : 0));
  cairo_move_to(cr, x, std::floor(y));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// Measures at natural size: with a width of 0 nothing wraps, and only line breaks in the text
// itself add lines, unless DT_SINGLELINE is set.
SIZE CRenderEngine::GetTextSize(cairo_t* cr, CPaintManagerUI* manager, const wchar_t* text, int font, UINT style) {
  SIZE size;
  if (!cr || !text) return size;
  PangoLayout* layout = MakeLayout(cr, manager, text, font, style & ~(DT_WORDBREAK | DT_END_ELLIPSIS), 0);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  size.cx = w;
  size.cy = h;
  return size;
}

// ---------------------------------------------------------------- HDC forms

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) { DrawColor(ContextOf(hDC), rc, color); }

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD penColor) {
  DrawRect(ContextOf(hDC), rc, size, penColor);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD penColor) {
  cairo_t* cr = ContextOf(hDC);
  if (!cr || size <= 0) return;
  double rx = width / 2.0, ry = height / 2.0, half = size / 2.0;
  double l = rc.left + half, t = rc.top + half, r = rc.right - half, b = rc.bottom - half;
  cairo_save(cr);
  SetColor(cr, penColor);
  cairo_set_line_width(cr, size);
  // Starts a fresh path, so no line is drawn from an earlier current point to the first arc. The
  // four arcs run clockwise from the top right, and Cairo joins each to the next with a straight
  // side.
  cairo_new_sub_path(cr);
  // width and height are the full size of the corner ellipse, but the corners are drawn as circles
  // with the smaller half: 10 by 6 gives a radius of 3.
  double radius = std::min(rx, ry);
  cairo_arc(cr, r - radius, t + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, kPi / 2);
  cairo_arc(cr, l + radius, b - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, l + radius, t + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD penColor) {
  cairo_t* cr = ContextOf(hDC);
  if (!cr || size <= 0) return;
  cairo_save(cr);
  SetColor(cr, penColor);
  cairo_set_line_width(cr, size);
  // Here rc is two end points, not a box. The half pixel puts a line one pixel wide on pixel
  // centres: x = 10 is drawn at 10.5 and fills 10 to 11, where 10.0 would smear over two columns.
  cairo_move_to(cr, rc.left + 0.5, rc.top + 0.5);
  cairo_line_to(cr, rc.right + 0.5, rc.bottom + 0.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD textColor,
                             int font, UINT style) {
  DrawText(ContextOf(hDC), manager, rc, text, textColor, font, style);
}

SIZE CRenderEngine::GetTextSize(HDC hDC, CPaintManagerUI* manager, const wchar_t* text, int font, UINT style) {
  cairo_t* cr = ContextOf(hDC);
  if (cr) return GetTextSize(cr, manager, text, font, style);
  // Measuring needs no target; a scratch surface serves when there is no context.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* scratchContext = cairo_create(scratch);
  SIZE size = GetTextSize(scratchContext, manager, text, font, style);
  cairo_destroy(scratchContext);
  cairo_surface_destroy(scratch);
  return size;
}

bool CRenderEngine::DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              TDrawInfo& drawInfo) {
  return DrawImage(ContextOf(hDC), manager, rcItem, rcPaint, drawInfo);
}

// Parses the string anew on each call and draws it. An empty image counts as success, since there
// is nothing to draw.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    const wchar_t* image, const wchar_t* modify) {
  if (!image || !*image) return true;
  TDrawInfo info;
  std::wstring text = image;
  if (modify && *modify) {
    // Options in modify apply on top of the image string (a plain name becomes file='...').
    TDrawInfo probe;
    probe.Parse(image);
    // Parse copies a plain name into both fields, so equality marks one. "bg.png" with fade='128'
    // becomes file='bg.png' fade='128'; a full list is simply extended, and the options in modify
    // win because they come last.
    if (probe.sDrawString == probe.sImageName) text = L"file='" + text + L"'";
    text += L" ";
    text += modify;
  }
  info.Parse(text.c_str());
  return DrawImage(hDC, manager, rcItem, rcPaint, info);
}

}  // namespace DuiLib
