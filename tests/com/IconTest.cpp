// Icons from .ico files drawn into DIBs, their masks, and buffered painting.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "IcoBuilder.h"
#include "platform/bufferedpaint.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/icon.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

namespace {

using ico_builder::MakeIco;
using ico_builder::Storage;

// A white 32-bit top-down DIB selected into a memory DC.
struct Canvas {
  explicit Canvas(int size) : size(size) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biWidth = size;
    // A negative height makes the rows run top-down, so y counts from the top as in the drawing
    // calls.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DC's original bitmap is kept, because the destructor must put it back before it can
    // delete this one.
    previous = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF Pixel(int x, int y) const { return PixelOf(bitmap, size, x, y); }
  // Reads a pixel by converting the whole bitmap to 32-bit top-down rows, so an icon's mask can be
  // read the same way as a canvas. The size must be the bitmap's width and height, and x and y
  // must lie below it.
  static COLORREF PixelOf(HBITMAP bitmap, int size, int x, int y) {
    BITMAPINFO info = {};
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> pixels(static_cast<size_t>(size) * size);
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(size), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    const RGBQUAD& p = pixels[static_cast<size_t>(y) * size + x];
    // Alpha is dropped: the comparisons are on colour alone.
    return RGB(p.rgbRed, p.rgbGreen, p.rgbBlue);
  }
  int size;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
};

// Gives each test a new temporary folder and deletes it with its contents afterwards, so files
// such as icon.ico cannot meet those of another test.
class IconTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = CreateUniqueTempFolder(L"icon-test"); }
  void TearDown() override { DeleteFolderTree(folder_); }
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes) {
    std::wstring path = PathJoin(folder_, name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is handed to a loader.
    std::ofstream(WideToUtf8(path), std::ios::binary) << bytes;
    return path;
  }
  std::wstring folder_;
};

// The same red, green and blue that the drawing test gives to MakeIco and the paint test writes
// into its buffer.
constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST_F(IconTest, EachStorageDrawsItsColourWithTheTransparentHalfLeftAlone) {
  for (Storage storage : {Storage::Dib24, Storage::Dib32, Storage::Png}) {
    SCOPED_TRACE(static_cast<int>(storage));
    std::wstring path = WriteFile(L"icon.ico", MakeIco(storage, 16, 200, 30, 40));
    // Asked for twice its size: scaled, the halves still split at the middle.
    auto icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    Canvas canvas(32);
    // A width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size, here the 32
    // pixels it was loaded at.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Columns 0 to 7 of the 16 are transparent, so after doubling the edge lies at x = 16. Columns
    // 5 and 26 are far enough from it that smoothing while scaling cannot change them.
    EXPECT_EQ(canvas.Pixel(26, 10), kRed);
    EXPECT_EQ(canvas.Pixel(5, 10), kWhite);

    ICONINFO parts;
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    EXPECT_EQ(Canvas::PixelOf(parts.hbmMask, 32, 5, 10), kWhite) << "set where transparent";
    EXPECT_EQ(Canvas::PixelOf(parts.hbmMask, 32, 26, 10), RGB(0, 0, 0));
    // GetIconInfo hands out bitmaps that the caller must delete; destroying the icon does not free
    // them.
    DeleteObject(parts.hbmMask);
    DeleteObject(parts.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon)) << "a destroyed icon is no longer a handle";
  }
}

TEST_F(IconTest, UnreadableIconsFailWithTheirReason) {
  // The broken files are cut or patched from this valid one, apart from the plain text, so each
  // has a single fault. The one without images keeps the first four bytes and sets the image count
  // to 0.
  std::string good = MakeIco(Storage::Dib32, 16, 1, 2, 3);
  // The directory entry still states the full size, so the image now reaches 100 bytes beyond the
  // file.
  std::string imagePastEnd = good.substr(0, good.size() - 100);
  std::string lowDepth = good;
  // The image header starts at byte 22 and its bit count at offset 14. Changing the low byte is
  // enough, as the high byte of 32 is already 0.
  lowDepth[22 + 14] = 8;  // an 8-bit palette image
  std::string noRows = good;
  // Offset 8 is the height, 32 in the good file. Half of 1 rounds down to no colour rows at all.
  noRows[22 + 8] = 1;  // colour and mask heights together: 1
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not an icon", "PK\x03\x04 not an icon at all"},
      {"no images", good.substr(0, 4) + std::string("\0\0", 2)},
      {"image past the end", imagePastEnd},
      {"palette image", lowDepth},
      {"image without rows", noRows},
  };
  for (const Case& c : cases) {
    std::wstring path = WriteFile(L"bad.ico", c.bytes);
    // Cleared first, so that the code read afterwards cannot be left over from the previous case.
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.name;
  }
  SetLastError(0);
  EXPECT_EQ(LoadImageW(nullptr, PathJoin(folder_, L"missing.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Runs the same painting twice, and only the flag given to EndBufferedPaint decides whether the
// red pixel reaches the canvas.
TEST(BufferedPaint, BlendsTheBufferIntoTheTargetOnlyOnUpdate) {
  for (BOOL update : {TRUE, FALSE}) {
    Canvas canvas(8);
    RECT area{2, 2, 6, 6};
    BP_PAINTPARAMS params;
    // Asks for a cleared buffer; the checks on transparent pixels below depend on it.
    params.dwFlags = BPPF_ERASE;
    HDC paintDc = nullptr;
    HPAINTBUFFER buffer = BeginBufferedPaint(canvas.dc, &area, BPBF_DIB, &params, &paintDc);
    ASSERT_NE(buffer, nullptr);
    RGBQUAD* bits = nullptr;
    int rowPixels = 0;
    ASSERT_EQ(GetBufferedPaintBits(buffer, &bits, &rowPixels), S_OK);
    // A row may be longer than the 4 pixels of the area, so pixels are addressed with rowPixels
    // and not with the width.
    ASSERT_GE(rowPixels, 4);
    EXPECT_EQ(bits[0].rgbReserved, 0) << "the buffer starts transparent";
    bits[1 * rowPixels + 1] = RGBQUAD{40, 30, 200, 255};  // buffer (1, 1) is target (3, 3)
    EXPECT_EQ(EndBufferedPaint(buffer, update), S_OK);
    EXPECT_EQ(canvas.Pixel(3, 3), update ? kRed : kWhite);
    EXPECT_EQ(canvas.Pixel(2, 2), kWhite) << "transparent pixels leave the target";
    EXPECT_EQ(EndBufferedPaint(buffer, TRUE), E_INVALIDARG) << "a buffer ends once";
  }
}

}  // namespace
