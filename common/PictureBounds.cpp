/*
 * Finds a picture's format and size without decoding its pixels, and decides from them whether and
 * how far reduced it may be loaded. Both ReadPictureHeader overloads detect the format and hand
 * HeaderOf two ways to open the source, so files and memory follow the same rules. GIFs are parsed
 * by hand, icons are measured image by image, and other formats are loaded header-only.
 * BoundedLoadFlags then turns a header into load flags, or into nothing if the picture exceeds the
 * pixel budget.
 */
#include "common/PictureBounds.h"

#include <FreeImage.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>

namespace picture_bounds {
namespace {

// A GIF is read this far for its first image; one whose extensions fill more is refused.
constexpr size_t kGifPrefix = 1 << 20;

// FreeImage reads GIF sizes only by decoding. Frames are composed on the logical screen
// (bytes 6 to 9) but a frame may claim more than it: the larger of both counts.
std::optional<PictureHeader> GifHeader(std::string_view data) {
  if (data.size() < 13 || (data.substr(0, 6) != "GIF87a" && data.substr(0, 6) != "GIF89a")) return std::nullopt;
  auto byte = [&](size_t at) { return size_t(static_cast<unsigned char>(data[at])); };
  // GIF stores its numbers low byte first.
  auto word = [&](size_t at) { return int(byte(at) | byte(at + 1) << 8); };
  size_t at = 13;
  // Skips the global colour table if there is one: three bytes for each of 2^(n+1) colours. With n
  // = 7 that is 3 << 8 = 768 bytes, so the blocks start at 781.
  if (byte(10) & 0x80) at += size_t(3) << ((byte(10) & 7) + 1);
  while (at < data.size()) {
    // An image descriptor: after the marker come left and top, then width at +5 and height at +7,
    // nine bytes in all.
    if (byte(at) == 0x2C) {
      if (at + 9 > data.size()) return std::nullopt;
      return PictureHeader{int(FIF_GIF), std::max(word(6), word(at + 5)), std::max(word(8), word(at + 7))};
    }
    if (byte(at) != 0x21) return std::nullopt;
    // Steps over an extension's marker and label. Its data follows in sub-blocks, each led by its
    // length, up to one of length zero, which is skipped last.
    at += 2;
    while (at < data.size() && byte(at) != 0) at += byte(at) + 1;
    ++at;
  }
  return std::nullopt;
}

struct MemoryDeleter {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
struct MultiDeleter {
  void operator()(FIMULTIBITMAP* pages) const { FreeImage_CloseMultiBitmap(pages, 0); }
};

std::optional<PictureHeader> SizeOf(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
  if (!bitmap) return std::nullopt;
  PictureHeader header{int(format), int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap))};
  return header.width > 0 && header.height > 0 ? std::optional(header) : std::nullopt;
}

// An icon's images may each be any size, and callers show the first or the last: the
// largest of them is its size here.
std::optional<PictureHeader> LargestPageHeader(FREE_IMAGE_FORMAT format, FIMULTIBITMAP* pages) {
  if (!pages) return std::nullopt;
  std::unique_ptr<FIMULTIBITMAP, MultiDeleter> held(pages);
  std::optional<PictureHeader> largest;
  for (int index = 0; index < FreeImage_GetPageCount(pages); ++index) {
    FIBITMAP* page = FreeImage_LockPage(pages, index);
    std::optional<PictureHeader> header = SizeOf(format, page);
    // FALSE says that the page was not changed. It must be unlocked before the next one is locked
    // or the document is closed.
    if (page) FreeImage_UnlockPage(pages, page, FALSE);
    // One unreadable image spoils the whole result, since its size might have been the largest.
    if (!header) return std::nullopt;
    if (!largest || std::uint64_t(header->width) * std::uint64_t(header->height) >
                        std::uint64_t(largest->width) * std::uint64_t(largest->height))
      largest = header;
  }
  return largest;
}

template <typename Load, typename OpenPages>
std::optional<PictureHeader> HeaderOf(FREE_IMAGE_FORMAT format, std::string_view start, Load load, OpenPages openPages) {
  if (format == FIF_GIF) return GifHeader(start);
  // A format that cannot be read without pixels is refused, because loading it would decode the
  // whole picture just to learn its size.
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
    return std::nullopt;
  if (format == FIF_ICO) return LargestPageHeader(format, openPages(format));
  FIBITMAP* bitmap = load(format);
  std::optional<PictureHeader> header = SizeOf(format, bitmap);
  if (bitmap) FreeImage_Unload(bitmap);
  return header;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& utf8Path) {
  // The content decides first; the file name's extension is asked only if the content is not
  // recognised.
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(utf8Path.c_str(), 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(utf8Path.c_str());
  std::string start;
  if (format == FIF_GIF) {
    start.resize(kGifPrefix);
    std::ifstream file(utf8Path, std::ios::binary);
    file.read(start.data(), std::streamsize(start.size()));
    // Cuts the buffer to what was really read. A file that did not open leaves it empty, and
    // GifHeader refuses that.
    start.resize(size_t(file.gcount()));
  }
  return HeaderOf(
      format, start,
      [&](FREE_IMAGE_FORMAT f) { return FreeImage_Load(f, utf8Path.c_str(), FIF_LOAD_NOPIXELS); },
      [&](FREE_IMAGE_FORMAT f) { return FreeImage_OpenMultiBitmap(f, utf8Path.c_str(), FALSE, TRUE, TRUE, FIF_LOAD_NOPIXELS); });
}

std::optional<PictureHeader> ReadPictureHeader(const unsigned char* data, std::size_t size) {
  // FreeImage takes the size of a memory block as 32 bits, so a larger one would be cut short.
  if (!data || size == 0 || size > 0xFFFFFFFFu) return std::nullopt;
  std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size)));
  if (!memory) return std::nullopt;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), int(std::min<size_t>(size, 0x7FFFFFFF)));
  return HeaderOf(
      format, std::string_view(reinterpret_cast<const char*>(data), std::min(size, kGifPrefix)),
      [&](FREE_IMAGE_FORMAT f) {
        // Loading must begin at the start, wherever the format detection left the stream.
        FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
        return FreeImage_LoadFromMemory(f, memory.get(), FIF_LOAD_NOPIXELS);
      },
      [&](FREE_IMAGE_FORMAT f) { return FreeImage_LoadMultiBitmapFromMemory(f, memory.get(), FIF_LOAD_NOPIXELS); });
}

bool FitsDecodeBudget(std::int64_t width, std::int64_t height) {
  // Must come before the casts, which would turn a negative side into a huge number.
  if (width <= 0 || height <= 0) return false;
  return std::uint64_t(width) * std::uint64_t(height) <= kLargestDecodedPixels;
}

// Returns flags for FreeImage's loader, 0 for full size, or nothing if the picture stays over the
// budget. Only JPEG can be reduced while loading. A neededSide of 0 or less asks for no reduction,
// so just the budget can cause one.
std::optional<int> BoundedLoadFlags(const PictureHeader& header, int neededSide) {
  const std::int64_t longer = std::max(header.width, header.height);
  if (header.format != FIF_JPEG) {
    if (!FitsDecodeBudget(header.width, header.height)) return std::nullopt;
    return 0;
  }
  // libjpeg scales by 1/1, 1/2, 1/4 or 1/8 and rounds sizes up.
  auto reduced = [](std::int64_t side, int denominator) { return (side + denominator - 1) / denominator; };
  // Takes the strongest reduction that still reaches neededSide. For 4000 x 3000 and 900, the
  // longer side may go to 2000 and 1000 but not 500, so the denominator is 4.
  int denominator = 1;
  while (denominator < 8 && neededSide > 0 && reduced(longer, denominator * 2) >= neededSide) denominator *= 2;
  // The budget outranks neededSide: the picture is reduced further even if it ends up smaller than
  // asked.
  while (denominator < 8 && !FitsDecodeBudget(reduced(header.width, denominator), reduced(header.height, denominator)))
    denominator *= 2;
  if (!FitsDecodeBudget(reduced(header.width, denominator), reduced(header.height, denominator))) return std::nullopt;
  if (denominator == 1) return 0;
  // FreeImage picks the largest denominator that keeps the longer side at least the
  // requested size: asking for longer / denominator gets this one.
  const std::int64_t requested = std::max<std::int64_t>(1, longer / denominator);
  // The JPEG loader reads the wanted size from the upper 16 bits. A JPEG side is at most 65535 and
  // is at least halved here, so the shifted value fits an int.
  return int(requested << 16);
}

// Asking for a side of 1 allows a JPEG its full 1/8 reduction, so only a picture that is too large
// even then gets a reason. An unreadable header also gives the empty text.
std::wstring TooLargeReason(const std::string& utf8Path) {
  std::optional<PictureHeader> header = ReadPictureHeader(utf8Path);
  if (!header || BoundedLoadFlags(*header, 1)) return L"";
  return L"图片尺寸过大（" + std::to_wstring(header->width) + L" x " + std::to_wstring(header->height) + L"）";
}

}  // namespace picture_bounds
