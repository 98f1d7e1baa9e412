// Reading pictures of every format FreeImage knows. FreeImage's wide-path calls do not work
// on this system, so paths go to it as UTF-8 through the narrow calls.
#include "PicturePreparation.h"

#include "common/PictureBounds.h"
#include "platform/codepage.h"

#include <algorithm>
#include <optional>

#include <filesystem>
#include <system_error>

namespace scribon {
namespace {

// An icon holds several images: the last is the largest.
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

LoadedPicture LoadPicture(const wchar_t* path, TargetRule target) {
  if (!path || !*path) return {};
  std::string utf8 = WideToUtf8(path);
  std::error_code error;
  auto size = std::filesystem::file_size(std::filesystem::path(utf8), error);
  if (error || size == 0) return {};

  // The size comes from the header, before anything is decoded: a picture over the
  // budget is refused, a large JPEG decoded only as far as the caller needs.
  std::optional<picture_bounds::PictureHeader> header = picture_bounds::ReadPictureHeader(utf8);
  if (!header) return {};
  PixelSize wanted = target ? target(header->width, header->height) : PixelSize{header->width, header->height};
  std::optional<int> reduction = picture_bounds::BoundedLoadFlags(*header, std::max(wanted.width, wanted.height));
  if (!reduction) return {};

  Bitmap bitmap;
  const auto format = static_cast<FREE_IMAGE_FORMAT>(header->format);
  switch (format) {
    case FIF_ICO:
      bitmap.reset(LoadLastPage(format, utf8, ICO_MAKEALPHA));
      break;
    case FIF_RAW:
      bitmap.reset(LoadRawPreview(utf8));
      break;
    case FIF_BMP:
      bitmap.reset(FreeImage_Load(FIF_BMP, utf8.c_str(), 0));
      if (bitmap && AlphaIsAllZero(bitmap.get())) bitmap.reset(FreeImage_ConvertTo24Bits(bitmap.get()));
      break;
    default:
      // A JPEG that does not load is given up on: there is no second way to read it.
      bitmap.reset(FreeImage_Load(format, utf8.c_str(), *reduction));
      break;
  }
  if (!bitmap) return {};
  // A reduced decode stands for the whole picture; a camera file's preview for itself.
  PixelSize whole = *reduction ? PixelSize{header->width, header->height}
                               : PixelSize{int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get()))};
  return {std::move(bitmap), whole};
}

FIBITMAP* LoadAnyImage(const wchar_t* path) { return LoadPicture(path, nullptr).bitmap.release(); }

}  // namespace scribon
