// Getting a picture ready for the OCR service: pictures of at most 1 MiB go as they are,
// larger ones are re-encoded as JPEG (and shrunk past 8192 pixels), and one whose header
// announces more pixels than may be decoded is refused, whatever its file size; and the
// preview and size routines that the program's windows use. Pictures are read with FreeImage.
#pragma once

#include <FreeImage.h>

#include <memory>
#include <optional>
#include <string>

namespace scribon {

// Files up to this size are uploaded byte for byte without being decoded.
constexpr long long kUploadLimit = 0x100000;
constexpr int kUploadSideLimit = 8192;
constexpr int kPreviewSideLimit = 1500;

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Removes a file if it is there; a file that cannot be removed is left alone.
void DeleteFileQuietly(const std::wstring& path);

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The size a re-encoded upload gets: unchanged unless a side exceeds 8192 pixels and both
// sides together exceed 16384, then the longer side becomes 8192.
PixelSize UploadTargetSize(int width, int height);
// The size of a preview: unchanged within 1500 x 1500, else the longer side becomes 1500.
PixelSize PreviewTargetSize(int width, int height);

// A bitmap of any format FreeImage reads (the last image of an icon, a camera file's
// preview), or null, also for a picture too large to decode. The caller releases it
// with FreeImage_Unload.
FIBITMAP* LoadAnyImage(const wchar_t* path);

// A decoded picture and the size of the picture itself: a large JPEG is decoded reduced,
// so its bitmap may be smaller. Empty when it cannot be read or is too large.
struct LoadedPicture {
  Bitmap bitmap;
  PixelSize size;
};
// The size a caller makes of a picture of width x height.
using TargetRule = PixelSize (*)(int width, int height);
// Loads the picture decoding no more of it than the caller's target needs (null: all).
LoadedPicture LoadPicture(const wchar_t* path, TargetRule target);
// Needs almost nothing decoded: for callers that want the size and a readable picture.
PixelSize SizeOnlyTarget(int width, int height);

// Scales the bitmap to width x height, 24 bits per pixel (transparency laid on white),
// and writes it as a JPEG of the encoder's default quality. The bitmap stays the caller's.
bool ResampleToJpeg(FIBITMAP* bitmap, int width, int height, const std::wstring& jpegPath);

// A new, unique, empty ".jpg" file in the user's private temporary folder, or "" on failure.
// Two re-encodings at the same moment never share a name.
std::wstring MakeTempJpegPath();

// The file that goes to the service. A temporary JPEG made for the upload is deleted when
// the UploadFile ends, that is once the request has been sent and answered.
class UploadFile {
 public:
  UploadFile() = default;
  UploadFile(std::wstring path, bool temporary) : path_(std::move(path)), temporary_(temporary) {}
  UploadFile(UploadFile&& other) noexcept;
  UploadFile& operator=(UploadFile&& other) noexcept;
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;
  ~UploadFile();

  const std::wstring& path() const { return path_; }
  bool empty() const { return path_.empty(); }

 private:
  void Remove();
  std::wstring path_;
  bool temporary_ = false;
};

// The picture itself when it cannot be opened (the later read reports it) or is within the
// upload limit; else a re-encoded JPEG; empty when re-encoding failed or the picture's
// header announces one too large to decode.
UploadFile PrepareUploadImage(const wchar_t* path);

// For a PNG larger than its target: a temporary JPEG of the target size, made as the PNG
// is read row by row, so that not even one full decode is held; "" when it could not be
// written. Nothing for any other picture, or a PNG that cannot be read so: the caller
// decodes those whole.
std::optional<std::wstring> ShrinkPngRowByRow(const wchar_t* path, TargetRule target);

// A temporary JPEG at the upload size, or "" when the picture cannot be loaded or written.
std::wstring ShrinkForUpload(const wchar_t* path);

}  // namespace scribon
