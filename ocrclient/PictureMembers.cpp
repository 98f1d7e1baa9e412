// The picture routines of CPubData that the program's windows call.
#include "PicturePreparation.h"
#include "ocrclient/PubData.h"


namespace PubData {
namespace {

using scribon::Bitmap;

// Writes a JPEG copy of the bitmap at the given size; the caller owns the file.
std::wstring WriteJpegCopy(FIBITMAP* bitmap, scribon::PixelSize size) {
  std::wstring name = scribon::MakeTempJpegPath();
  if (name.empty()) return L"";
  if (scribon::ResampleToJpeg(bitmap, size.width, size.height, name)) return name;
  scribon::DeleteFileQuietly(name);
  return L"";
}

}  // namespace

std::wstring CPubData::Bmp2Jpg(std::wstring& path) {
  Bitmap bitmap(scribon::LoadAnyImage(path.c_str()));
  if (!bitmap) return L"";
  return WriteJpegCopy(bitmap.get(), {int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get()))});
}

std::wstring CPubData::LargePicToMin(std::wstring& path) {
  if (std::optional<std::wstring> streamed = scribon::ShrinkPngRowByRow(path.c_str(), &scribon::PreviewTargetSize))
    return *streamed;
  scribon::LoadedPicture picture = scribon::LoadPicture(path.c_str(), &scribon::PreviewTargetSize);
  if (!picture.bitmap) return L"";
  const auto [width, height] = picture.size;
  if (width <= scribon::kPreviewSideLimit && height <= scribon::kPreviewSideLimit) return path;
  return WriteJpegCopy(picture.bitmap.get(), scribon::PreviewTargetSize(width, height));
}

bool CPubData::GetPic_Width_Height(std::wstring& path, int& width, int& height) {
  if (path.empty()) return false;
  scribon::LoadedPicture picture = scribon::LoadPicture(path.c_str(), &scribon::SizeOnlyTarget);
  if (!picture.bitmap) return false;
  width = picture.size.width;
  height = picture.size.height;
  return true;
}

bool CPubData::GetOcrPic_Width_Height(std::wstring& path, int& width, int& height) {
  // A JPEG made only to be measured is deleted again when `upload` ends.
  scribon::UploadFile upload = scribon::PrepareUploadImage(path.c_str());
  if (upload.empty()) return false;
  std::wstring uploadPath = upload.path();
  return GetPic_Width_Height(uploadPath, width, height);
}

}  // namespace PubData
