// Icons over Cairo image surfaces: .ico parsing (PNG and 32/24-bit DIB images),
// drawing, and the colour and mask bitmaps of GetIconInfo.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "platform/cairo_dc.h"
#include "platform/codepage.h"
#include "platform/icon.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/resource.h"

namespace {

// The object behind an HICON. It owns one reference to its picture, dropped on deletion.
struct IconObject {
  cairo_surface_t* picture = nullptr;  // ARGB32, premultiplied
  ~IconObject() {
    if (picture) cairo_surface_destroy(picture);
  }
};

// Guards the set of live icons, which decides whether a handle is valid.
std::mutex iconsMutex;
std::set<IconObject*> icons;

// Only the address is compared, so a stale handle is never dereferenced. The lock covers just the
// lookup: an icon must not be destroyed while another thread is still using the returned pointer.
IconObject* FindIcon(HICON handle) {
  std::lock_guard<std::mutex> lock(iconsMutex);
  auto* icon = reinterpret_cast<IconObject*>(handle);
  return icons.count(icon) ? icon : nullptr;
}

// Takes over the caller's reference to the surface; DestroyIcon gives it up.
HICON RegisterIcon(cairo_surface_t* picture) {
  auto* icon = new IconObject;
  icon->picture = picture;
  std::lock_guard<std::mutex> lock(iconsMutex);
  icons.insert(icon);
  return reinterpret_cast<HICON>(icon);
}

// Little-endian reads, byte by byte, so the data needs no alignment.
std::uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const unsigned char* p) {
  // The top byte is widened first, because shifting it as an int would reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One image's record in the .ico directory; offset counts from the start of the .ico data.
struct DirectoryEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

struct MemoryReader {
  const unsigned char* data;
  size_t left;
};

// Delivers the full length or fails, so a truncated PNG ends as an error status on the surface.
cairo_status_t ReadFromMemory(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<MemoryReader*>(closure);
  if (length > reader->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data, length);
  reader->data += length;
  reader->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* DecodePng(const unsigned char* data, size_t size) {
  MemoryReader reader{data, size};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadFromMemory, &reader);
  // Cairo reports failure through a surface in an error state, not a null pointer, and that
  // surface must be destroyed too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// A DIB image of an .ico file: the colour rows (XOR) then the 1-bit AND mask, both
// bottom-up, with a header whose height counts both.
cairo_surface_t* DecodeDib(const unsigned char* data, size_t size) {
  // The fixed header offsets below reach into the first 40 bytes.
  if (size < 40) return nullptr;
  std::uint32_t headerSize = Read32(data);
  auto width = static_cast<std::int32_t>(Read32(data + 4));
  auto doubledHeight = static_cast<std::int32_t>(Read32(data + 8));
  int bitCount = static_cast<int>(Read16(data + 14));
  std::uint32_t compression = Read32(data + 16);
  // Only uncompressed 24-bit and 32-bit images pass. The limits on width and height also keep the
  // size sums below small. A header longer than 40 bytes is accepted, with the pixels starting
  // after it.
  if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || doubledHeight < 2 ||
      doubledHeight > 2048 || compression != 0 || (bitCount != 32 && bitCount != 24))
    return nullptr;
  int height = doubledHeight / 2;
  // Rows are padded to 4 bytes. A 24-bit row 17 pixels wide has 408 bits and takes 52 bytes; its
  // mask row takes 4.
  size_t colourRow = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const unsigned char* colour = data + headerSize;
  const unsigned char* mask = colour + colourRow * height;
  // A missing or cut mask is tolerated and leaves the pixels opaque unless they carry alpha;
  // missing colour rows fail the image.
  bool hasMask = headerSize + (colourRow + maskRow) * height <= size;
  if (headerSize + colourRow * height > size) return nullptr;

  // A 32-bit image whose alpha bytes are all zero counts as having no alpha and uses the mask
  // instead; otherwise it would be wholly invisible.
  bool hasAlpha = false;
  if (bitCount == 32)
    for (int y = 0; y < height && !hasAlpha; ++y)
      for (int x = 0; x < width && !hasAlpha; ++x) hasAlpha = colour[y * colourRow + x * 4 + 3] != 0;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Turns the bottom-up rows over: for height 32, output row 0 reads stored row 31.
    const unsigned char* in = colour + static_cast<size_t>(height - 1 - y) * colourRow;
    const unsigned char* maskIn = mask + static_cast<size_t>(height - 1 - y) * maskRow;
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const unsigned char* pixel = in + x * (bitCount / 8);
      unsigned alpha = 255;
      if (hasAlpha) {
        alpha = pixel[3];
      } else if (hasMask && (maskIn[x / 8] & (0x80 >> (x % 8)))) {
        // A set mask bit means transparent. The leftmost pixel is the highest bit, so x = 10 tests
        // 0x20 in byte 1.
        alpha = 0;
      }
      // Cairo expects colours already multiplied by alpha. Adding 127 rounds to nearest: 201 at
      // alpha 128 gives 101, not 100.
      auto premultiply = [alpha](unsigned value) { return (value * alpha + 127) / 255; };
      // The stored bytes run blue, green, red; Cairo's 32-bit pixel has alpha on top, then red,
      // green, blue.
      out[x] = (alpha << 24) | (premultiply(pixel[2]) << 16) | (premultiply(pixel[1]) << 8) | premultiply(pixel[0]);
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Consumes source: it is either returned as it is or destroyed after the copy, so the caller keeps
// only the result. A width or height of zero or less means no scaling at all.
cairo_surface_t* Scaled(cairo_surface_t* source, int width, int height) {
  int sourceWidth = cairo_image_surface_get_width(source);
  int sourceHeight = cairo_image_surface_get_height(source);
  if (width <= 0 || height <= 0 || (width == sourceWidth && height == sourceHeight)) return source;
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(target);
  // The scale must be set before the source, as Cairo fixes a source to the coordinates in force
  // when it is set. Going from 32 to 16 pixels gives 0.5.
  cairo_scale(cr, static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  return target;
}

// A missing file and an empty one both give an empty string; *found tells them apart.
std::string ReadFile(const std::wstring& path, bool* found) {
  std::ifstream file(WideToUtf8(ToNativeSeparators(path)), std::ios::binary);
  *found = static_cast<bool>(file);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// Checks the directory, picks one image, decodes it, brings it to ARGB32 and the wanted size, and
// registers it. Each rejection of the data sets ERROR_INVALID_DATA and returns null. The bytes are
// not needed after the call.
HICON CreateIconFromIcoBytes(const void* bytes, SIZE_T size, int width, int height) {
  const auto* data = static_cast<const unsigned char*>(bytes);
  if (!data || size < 6 || Read16(data) != 0 || Read16(data + 2) != 1) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  size_t count = Read16(data + 4);
  // A 6-byte header and 16 bytes per entry: three images need at least 54 bytes.
  if (count == 0 || 6 + count * 16 > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The nearest size wins; among equals, the deeper colour. Without a size asked
  // for, the largest image.
  const DirectoryEntry* best = nullptr;
  // The array outlives the loop because best points into it; entries past the 256th are ignored.
  DirectoryEntry entries[256];
  count = std::min<size_t>(count, 256);
  long bestScore = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* raw = data + 6 + i * 16;
    DirectoryEntry& entry = entries[i];
    // The size is stored in one byte, so 0 stands for 256.
    entry.width = raw[0] ? raw[0] : 256;
    entry.height = raw[1] ? raw[1] : 256;
    entry.bitCount = static_cast<int>(Read16(raw + 6));
    entry.size = Read32(raw + 8);
    entry.offset = Read32(raw + 12);
    // Subtracting instead of adding offset and size avoids 32-bit wrap-around. An entry reaching
    // outside the data is skipped and the others still compete.
    if (entry.offset > size || entry.size > size - entry.offset) continue;
    // The lowest value wins. For a wanted 32 x 32, both 16 x 16 and 48 x 48 are at distance 32.
    // With no wanted size the negated area puts the largest image first.
    long distance = width > 0 && height > 0 ? std::labs(entry.width - width) + std::labs(entry.height - height)
                                            : -(entry.width * entry.height);
    // The factor makes depth a mere tie-breaker for depths below 1024: exact matches at 24 and 32
    // bits score -24 and -32, so the deeper one wins. On equal scores the earlier entry stays.
    long score = distance * 1024 - entry.bitCount;
    if (!best || score < bestScore) {
      best = &entry;
      bestScore = score;
    }
  }
  cairo_surface_t* picture = nullptr;
  if (best) {
    const unsigned char* image = data + best->offset;
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The image data itself decides the decoder; nothing in the directory entry is consulted.
    bool png = best->size >= 8 && std::memcmp(image, kPngSignature, 8) == 0;
    picture = png ? DecodePng(image, best->size) : DecodeDib(image, best->size);
  }
  if (!picture) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A PNG without alpha can decode to another pixel format, while GetIconInfo reads four bytes per
  // pixel with alpha on top.
  if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_t* converted = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
    cairo_t* cr = cairo_create(converted);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    picture = converted;
  }
  return RegisterIcon(Scaled(picture, width, height));
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  if (type != IMAGE_ICON || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(flags & LR_LOADFROMFILE)) {
    HRSRC resource = FindResourceW(module, name, RT_GROUP_ICON);
    const void* bytes = resource ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!bytes) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    return CreateIconFromIcoBytes(bytes, SizeofResource(module, resource), width, height);
  }
  bool found = false;
  std::string bytes = ReadFile(name, &found);
  if (!found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return CreateIconFromIcoBytes(bytes.data(), bytes.size(), width, height);
}

BOOL DestroyIcon(HICON handle) {
  std::lock_guard<std::mutex> lock(iconsMutex);
  auto* icon = reinterpret_cast<IconObject*>(handle);
  // Erasing by address comes before the delete, so destroying an icon twice fails with
  // ERROR_INVALID_HANDLE instead of freeing it again.
  if (!icons.erase(icon)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete icon;
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH, UINT flags) {
  IconObject* icon = FindIcon(handle);
  cairo_t* cr = GetDcCairoContext(dc);
  if (!icon || !cr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A call that does not ask for the image part draws nothing and still succeeds.
  if (!(flags & DI_IMAGE)) return TRUE;
  int iconWidth = cairo_image_surface_get_width(icon->picture);
  int iconHeight = cairo_image_surface_get_height(icon->picture);
  // Each missing dimension falls back to the icon's own, independently of the other.
  if (width <= 0) width = iconWidth;
  if (height <= 0) height = iconHeight;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The clip is set in target units before scaling, so smoothing at the edges cannot spill outside
  // the requested rectangle. The save and restore keep clip and scale from leaking into later
  // drawing.
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  cairo_scale(cr, static_cast<double>(width) / iconWidth, static_cast<double>(height) / iconHeight);
  cairo_set_source_surface(cr, icon->picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_flush(cairo_get_target(cr));
  return TRUE;
}

// Builds two new bitmaps of the icon's size: a copy of the premultiplied colours, and a mask that
// is white where the icon is transparent and black elsewhere.
BOOL GetIconInfo(HICON handle, PICONINFO info) {
  IconObject* icon = FindIcon(handle);
  if (!icon || !info) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int width = cairo_image_surface_get_width(icon->picture);
  int height = cairo_image_surface_get_height(icon->picture);
  cairo_surface_t* colour = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(icon->picture);
  const unsigned char* source = cairo_image_surface_get_data(icon->picture);
  int sourceStride = cairo_image_surface_get_stride(icon->picture);
  unsigned char* colourData = cairo_image_surface_get_data(colour);
  unsigned char* maskData = cairo_image_surface_get_data(mask);
  // Colour and mask share format and width, so one stride serves both.
  int stride = cairo_image_surface_get_stride(colour);
  for (int y = 0; y < height; ++y) {
    std::memcpy(colourData + static_cast<size_t>(y) * stride, source + static_cast<size_t>(y) * sourceStride,
                static_cast<size_t>(width) * 4);
    const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<size_t>(y) * sourceStride);
    auto* out = reinterpret_cast<std::uint32_t*>(maskData + static_cast<size_t>(y) * stride);
    // Only alpha 0 counts as transparent; a pixel with alpha 1 is already black in the mask.
    for (int x = 0; x < width; ++x) out[x] = (in[x] >> 24) == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  cairo_surface_mark_dirty(colour);
  cairo_surface_mark_dirty(mask);
  info->fIcon = TRUE;
  // The hot spot is reported at the centre: 16 for a 32-pixel icon.
  info->xHotspot = static_cast<DWORD>(width / 2);
  info->yHotspot = static_cast<DWORD>(height / 2);
  info->hbmColor = CreateBitmapForCairoSurface(colour);
  info->hbmMask = CreateBitmapForCairoSurface(mask);
  cairo_surface_destroy(colour);
  cairo_surface_destroy(mask);
  return TRUE;
}
