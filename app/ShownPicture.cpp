#include "ShownPicture.h"

#include <thread>
#include <vector>

#include "OutputNames.h"
#include "common/PictureBounds.h"
#include "platform/codepage.h"
#include "platform/win32.h"
#include "workflow/SessionTemp.h"

void ShownPicture::RemoveFiles() const {
  std::vector<std::wstring> made = {copy, HighDpiTwinName(copy)};
  for (const std::wstring& file : {result.working, result.background})
    if (file != path) made.push_back(file);
  for (const std::wstring& file : made)
    if (!file.empty()) DeleteFileW(file.c_str());
}

ShownPicture PrepareShownPicture(const std::wstring& path, DuiLib::CControlUI* target) {
  ShownPicture picture;
  picture.path = path;
  picture.target = target;
  // The shown copy lives in this run's temporary folder, so that the toolkit can take
  // it under its high-DPI name without touching the user's folder. Copied while the
  // picture is decoded: a large PNG's copies take a tenth of a second.
  const std::wstring ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  picture.copy = CreateSessionTempFile(L"shown", ending);
  std::thread copying([&picture, &path] {
    CopyFileW(path.c_str(), picture.copy.c_str(), FALSE);
    CopyFileW(picture.copy.c_str(), HighDpiTwinName(picture.copy).c_str(), FALSE);
  });
  picture.result = COcrTextWnd::PreparePicture(path);
  copying.join();
  if (picture.result.width <= 0) return picture;
  // Readable, as the working copy was made from it: its size is the one its header gives.
  if (auto header = picture_bounds::ReadPictureHeader(WideToUtf8(path))) {
    picture.width = header->width;
    picture.height = header->height;
  }
  // Both windows draw the working copy (for a BMP its JPEG copy), never larger than
  // 1500 pixels a side, instead of decoding the whole picture each.
  const std::wstring& drawn = picture.result.background != path ? picture.result.background : picture.result.working;
  std::vector<unsigned char> bytes;
  if (DuiLib::CPaintManagerUI::GetResourceFile(drawn.c_str(), bytes))
    picture.image.reset(DuiLib::CRenderEngine::LoadImageFromMemory(bytes.data(), bytes.size()));
  return picture;
}
