// Reading pictures of every format FreeImage knows. FreeImage's wide-path calls do not work
// on this system, so paths go to it as UTF-8 through the narrow calls.
#include "PicturePreparation.h"

#include "platform/codepage.h"

#include <filesystem>
#include <system_error>

namespace scribon {
namespace {

// Icons and animated PNGs hold several images: the last is the largest of an icon.
FIBITMAP* LoadLastPage(FREE_IMAGE_FORMAT format, const std::string& path, int flags) {
  FIMULTIBITMAP* pages = FreeImage_OpenMultiBitmap(format, path.c_str(), FALSE, TRUE, TRUE, flags);
  if (!pages) return nullptr;
  int count = FreeImage_GetPageCount(pages);
  FIBITMAP* copy = nullptr;
  if (count > 0) {
    FIBITMAP* page = FreeImage_LockPage(pages, count >= 2 ? count - 1 : 0);
    if (page) {
      copy = FreeImage_Clone(page);
      FreeImage_UnlockPage(pages, page, FALSE);
    }
  }
  FreeImage_CloseMultiBitmap(pages, 0);
  return copy;
}

// A camera file's embedded preview, rebuilt as a plain 24-bit bitmap.
FIBITMAP* LoadRawPreview(const std::string& path) {
  FIBITMAP* preview = FreeImage_Load(FIF_RAW, path.c_str(), RAW_PREVIEW);
  if (!preview) return nullptr;
  FIBITMAP* rebuilt = FreeImage_ConvertTo24Bits(preview);
  FreeImage_Unload(preview);
  return rebuilt;
}

// A 32-bit BMP's fourth byte is usually padding, often 0, though FreeImage reads it as
// alpha; laid on white, such a picture would vanish. In a BMP, all-zero alpha is no alpha.
bool AlphaIsAllZero(FIBITMAP* bitmap) {
  if (FreeImage_GetBPP(bitmap) != 32) return false;
  unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* pixels = FreeImage_GetScanLine(bitmap, int(y));
    for (unsigned x = 0; x < width; ++x)
      if (pixels[4 * x + FI_RGBA_ALPHA] != 0) return false;
  }
  return true;
}

}  // namespace

FIBITMAP* LoadAnyImage(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  std::string utf8 = WideToUtf8(path);
  std::error_code error;
  auto size = std::filesystem::file_size(std::filesystem::path(utf8), error);
  if (error || size == 0) return nullptr;

  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(utf8.c_str(), 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(utf8.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;

  switch (format) {
    case FIF_ICO:
      return LoadLastPage(format, utf8, ICO_MAKEALPHA);
    case FIF_MNG:
      return LoadLastPage(format, utf8, 0);
    case FIF_RAW:
      return LoadRawPreview(utf8);
    case FIF_BMP: {
      FIBITMAP* bitmap = FreeImage_Load(format, utf8.c_str(), 0);
      if (!bitmap || !AlphaIsAllZero(bitmap)) return bitmap;
      FIBITMAP* colour = FreeImage_ConvertTo24Bits(bitmap);
      FreeImage_Unload(bitmap);
      return colour;
    }
    default:
      // A JPEG that does not load is given up on: there is no second way to read it.
      return FreeImage_Load(format, utf8.c_str(), 0);
  }
}

}  // namespace scribon
