#include "PicturePreparation.h"

#include "PictureScaling.h"
#include "PngRows.h"

#include "common/PictureBounds.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace scribon {
namespace {

// Divides both sides by the scale in single precision and truncates, as the picture
// routines always have, so that callers get the sizes they know.
PixelSize ScaleLongerSideTo(int width, int height, float scale) {
  int scaledWidth = int(std::trunc(float(width) / scale));
  int scaledHeight = int(std::trunc(float(height) / scale));
  // A very thin picture keeps at least one row or column.
  return {std::max(1, scaledWidth), std::max(1, scaledHeight)};
}

int LongerSide(int width, int height) { return width > height ? width : height; }

// Turns any bitmap into 24-bit colour; pixels that are transparent become white, as the
// picture would look on a page.
Bitmap To24Bits(FIBITMAP* bitmap) {
  Bitmap standard;
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
    standard.reset(FreeImage_ConvertToStandardType(bitmap, TRUE));
    if (!standard) return nullptr;
    bitmap = standard.get();
  }
  if (FreeImage_IsTransparent(bitmap)) {
    // A 32-bit picture is laid on white as it is: a copy of it would be one more decode.
    Bitmap rgba;
    if (FreeImage_GetBPP(bitmap) != 32) {
      rgba.reset(FreeImage_ConvertTo32Bits(bitmap));
      if (!rgba) return nullptr;
      bitmap = rgba.get();
    }
    RGBQUAD white = {255, 255, 255, 0};
    return Bitmap(FreeImage_Composite(bitmap, FALSE, &white, nullptr));
  }
  return Bitmap(FreeImage_ConvertTo24Bits(bitmap));
}

}  // namespace

void DeleteFileQuietly(const std::wstring& path) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(WideToUtf8(path)), ignored);
}

PixelSize UploadTargetSize(int width, int height) {
  bool tooLarge = (width > kUploadSideLimit || height > kUploadSideLimit) && width + height > 2 * kUploadSideLimit;
  if (!tooLarge) return {width, height};
  float scale = float(LongerSide(width, height)) * (1.0f / float(kUploadSideLimit));
  return ScaleLongerSideTo(width, height, scale);
}

PixelSize SizeOnlyTarget(int, int) { return {1, 1}; }

PixelSize PreviewTargetSize(int width, int height) {
  if (width <= kPreviewSideLimit && height <= kPreviewSideLimit) return {width, height};
  float scale = float(LongerSide(width, height)) / float(kPreviewSideLimit);
  return ScaleLongerSideTo(width, height, scale);
}

bool ResampleToJpeg(FIBITMAP* bitmap, int width, int height, const std::wstring& jpegPath) {
  if (!bitmap || width <= 0 || height <= 0 || jpegPath.empty()) return false;
  // A photo is mostly 24-bit already; copying it whole first cost as much as encoding it.
  Bitmap converted;
  FIBITMAP* colour = bitmap;
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 24) {
    converted = To24Bits(bitmap);
    if (!converted) return false;
    colour = converted.get();
  }
  Bitmap scaled;
  int sourceWidth = int(FreeImage_GetWidth(colour)), sourceHeight = int(FreeImage_GetHeight(colour));
  if (sourceWidth != width || sourceHeight != height) {
    bool shrinking = width <= sourceWidth && height <= sourceHeight;
    scaled.reset(shrinking ? ShrinkByAreaAverage(colour, width, height)
                           : FreeImage_Rescale(colour, width, height, FILTER_BILINEAR));
    if (!scaled) return false;
  }
  FIBITMAP* output = scaled ? scaled.get() : colour;
  return FreeImage_Save(FIF_JPEG, output, WideToUtf8(jpegPath).c_str(), JPEG_DEFAULT) == TRUE;
}

namespace {

// The library's shrunk pictures lie in a folder this process owns: a process killed in
// the middle of a recognition leaves its pictures there, and the next process that
// uses the library removes them. A normal end removes the folder with the process.
class ScribonTempFolder {
 public:
  static const std::wstring& Path() {
    static ScribonTempFolder folder;
    return folder.path_;
  }

 private:
  ScribonTempFolder() {
    RemoveOrphanedTempFolders(L"scribon");
    path_ = CreateOwnedTempFolder(L"scribon", &mark_);
  }
  ~ScribonTempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(std::filesystem::path(WideToUtf8(path_)), ignored);
    if (mark_) CloseHandle(mark_);
  }
  std::wstring path_;
  HANDLE mark_ = nullptr;
};

}  // namespace

std::wstring MakeTempJpegPath() {
  const std::wstring& folder = ScribonTempFolder::Path();
  // Without a folder of its own the picture goes where it always went.
  return CreateUniqueTempFile(L"scribon", L".jpg", folder);
}

UploadFile::UploadFile(UploadFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, false)) {}

UploadFile& UploadFile::operator=(UploadFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, false);
  }
  return *this;
}

UploadFile::~UploadFile() { Remove(); }

void UploadFile::Remove() {
  if (temporary_ && !path_.empty()) DeleteFileQuietly(path_);
  temporary_ = false;
}

std::optional<std::wstring> ShrinkPngRowByRow(const wchar_t* path, TargetRule target) {
  const std::string utf8 = WideToUtf8(path);
  const std::optional<picture_bounds::PictureHeader> header = picture_bounds::ReadPictureHeader(utf8);
  if (!header || header->format != FIF_PNG || !picture_bounds::FitsDecodeBudget(header->width, header->height))
    return std::nullopt;
  const PixelSize wanted = target(header->width, header->height);
  if (wanted.width >= header->width && wanted.height >= header->height) return std::nullopt;
  std::unique_ptr<AreaShrinker> shrinker;
  const bool read = ReadPngRows(
      utf8,
      [&](int width, int height) {
        if (width != header->width || height != header->height) return false;
        shrinker = std::make_unique<AreaShrinker>(width, height, wanted.width, wanted.height, true);
        return true;
      },
      [&](const unsigned char* row) { shrinker->AddRow(row); });
  Bitmap shrunk(read ? shrinker->Finish() : nullptr);
  shrinker.reset();
  if (!shrunk) return std::nullopt;
  std::wstring name = MakeTempJpegPath();
  if (name.empty()) return L"";
  if (FreeImage_Save(FIF_JPEG, shrunk.get(), WideToUtf8(name).c_str(), JPEG_DEFAULT) == TRUE) return name;
  DeleteFileQuietly(name);
  return L"";
}

std::wstring ShrinkForUpload(const wchar_t* path) {
  if (std::optional<std::wstring> streamed = ShrinkPngRowByRow(path, &UploadTargetSize)) return *streamed;
  LoadedPicture picture = LoadPicture(path, &UploadTargetSize);
  if (!picture.bitmap) return L"";
  std::wstring name = MakeTempJpegPath();
  if (name.empty()) return L"";
  PixelSize target = UploadTargetSize(picture.size.width, picture.size.height);
  if (ResampleToJpeg(picture.bitmap.get(), target.width, target.height, name)) return name;
  DeleteFileQuietly(name);
  return L"";
}

UploadFile PrepareUploadImage(const wchar_t* path) {
  std::wstring picture = path ? path : L"";
  std::error_code error;
  auto size = std::filesystem::file_size(std::filesystem::path(WideToUtf8(picture)), error);
  // A small file may still announce a picture no one could decode: it is not sent.
  if (!error && !picture_bounds::TooLargeReason(WideToUtf8(picture)).empty()) return UploadFile();
  if (error || (long long)size <= kUploadLimit) return UploadFile(picture, false);
  std::wstring shrunk = ShrinkForUpload(path);
  return shrunk.empty() ? UploadFile() : UploadFile(shrunk, true);
}

}  // namespace scribon
