// Picture preparation on its own: the size rules, the upload limit, temporary names, the
// picture routines of CPubData, and the encoding steps of a request.
#include "PicturePreparation.h"
#include "PictureScaling.h"
#include "ReplyReading.h"
#include "RequestEncoding.h"
#include "ScribonHarness.h"
#include "PictureBomb.h"
#include "common/PictureBounds.h"
#include "ocrclient/PubData.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace scribon_test;
namespace fs = std::filesystem;

namespace {

// Every test gets a temporary folder of its own, so leftovers can be counted.
class PicturePreparation : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TMPDIR");
    previousTemp_ = previous ? previous : "";
    setenv("TMPDIR", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (previousTemp_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", previousTemp_.c_str(), 1);
  }
  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
      if (!entry.is_directory()) files.push_back(entry.path().string());
    return files;
  }
  static void WritePicture(const std::string& path, int width, int height, FREE_IMAGE_FORMAT format = FIF_PNG) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    FreeImage_Save(format, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
  }
  static scribon::PixelSize SizeOf(const std::wstring& path) {
    scribon::Bitmap bitmap(scribon::LoadAnyImage(path.c_str()));
    if (!bitmap) return {};
    return {int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get()))};
  }
  std::string previousTemp_;
  ScratchFolder temp_;
  ScratchFolder pictures_;
};

TEST(PictureSizes, UploadAndPreviewRules) {
  struct SizeCase {
    int width, height;
    int uploadWidth, uploadHeight;
    int previewWidth, previewHeight;
  };
  const SizeCase kCases[] = {
      {10000, 100, 10000, 100, 1500, 15},  // a side over 8192, but not both together over 16384
      {9000, 8000, 8192, 7281, 1500, 1333},
      {8000, 9000, 7281, 8192, 1333, 1500},
      {9000, 9000, 8192, 8192, 1500, 1500},
      {8192, 8192, 8192, 8192, 1500, 1500},
      {1500, 1500, 1500, 1500, 1500, 1500},
      {3000, 1000, 3000, 1000, 1500, 500},
      {100000, 1, 8192, 1, 1500, 1},  // a thin picture keeps one row
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    auto upload = scribon::UploadTargetSize(row.width, row.height);
    EXPECT_EQ(upload.width, row.uploadWidth);
    EXPECT_EQ(upload.height, row.uploadHeight);
    auto preview = scribon::PreviewTargetSize(row.width, row.height);
    EXPECT_EQ(preview.width, row.previewWidth);
    EXPECT_EQ(preview.height, row.previewHeight);
  }
}

// Each new pixel is the mean of the source area it covers, fractions of pixels included.
TEST(PictureScaling, AreaAverages) {
  struct ShrinkCase {
    std::vector<int> row;  // one grey row, drawn in all three channels
    std::vector<int> shrunk;
  };
  const ShrinkCase kCases[] = {
      {{0, 90, 180}, {30, 150}},      // 2/3 of the first pixel and 1/3 of the second, ...
      {{10, 20, 30, 40}, {15, 35}},   // halves
      {{0, 255, 0, 255, 0}, {102}},   // everything into one
      {{7, 9}, {7, 9}},               // the same size
  };
  for (const auto& row : kCases) {
    int width = int(row.row.size());
    scribon::Bitmap source(FreeImage_Allocate(width, 2, 24));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) FreeImage_GetScanLine(source.get(), y)[3 * x + c] = BYTE(row.row[x]);
    scribon::Bitmap shrunk(scribon::ShrinkByAreaAverage(source.get(), int(row.shrunk.size()), 1));
    ASSERT_TRUE(shrunk);
    for (size_t x = 0; x < row.shrunk.size(); ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(FreeImage_GetScanLine(shrunk.get(), 0)[3 * x + c], row.shrunk[x]) << x;
  }
  scribon::Bitmap grey(FreeImage_Allocate(4, 4, 8));
  EXPECT_EQ(scribon::ShrinkByAreaAverage(grey.get(), 2, 2), nullptr);
}

TEST(RequestEncoding, FormEncodingAndBase64) {
  const std::pair<std::string, std::string> kForms[] = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b"},
      {"+/=", "%2B%2F%3D"},
      {"中", "%E4%B8%AD"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
  };
  for (const auto& [text, encoded] : kForms) EXPECT_EQ(scribon::UrlEncode(text), encoded) << text;

  const std::pair<std::string, std::string> kBase64[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}};
  for (const auto& [bytes, text] : kBase64) EXPECT_EQ(scribon::Base64Text(bytes), text) << bytes;
  EXPECT_EQ(scribon::LowerMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(RequestEncoding, CornerTextsOfTheSecondTextEndpoint) {
  struct CornerCase {
    const char *first, *second;
    int left, top, right, bottom;
  };
  const CornerCase kCases[] = {
      {"12,34", "56,78", 12, 34, 56, 78},
      {"1234", "56,78", 0, 0, 0, 0},
      {"12,34", "5678", 12, 34, 0, 0},
      {"x,7y", ",", 0, 7, 0, 0},
      {"", "", 0, 0, 0, 0},
  };
  for (const auto& row : kCases) {
    tagScShape block;
    block.left = block.top = block.right = block.bottom = 99;
    scribon::ParseJkFramePoints(row.first, row.second, block);
    EXPECT_EQ(block.left, row.left) << row.first;
    EXPECT_EQ(block.top, row.top) << row.first;
    EXPECT_EQ(block.right, row.right) << row.second;
    EXPECT_EQ(block.bottom, row.bottom) << row.second;
  }
}

// A 24-bit BMP padded to an exact file size: readers ignore what follows the pixels.
void WriteBmpOfSize(const std::string& path, size_t fileSize) {
  FIBITMAP* bitmap = FreeImage_Allocate(512, 600, 24);
  FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0);
  FreeImage_Unload(bitmap);
  fs::resize_file(path, fileSize);
}

TEST_F(PicturePreparation, OnlyFilesOverOneMebibyteAreReencoded) {
  std::string atLimit = pictures_ / "at_limit.bmp", overLimit = pictures_ / "over_limit.bmp";
  WriteBmpOfSize(atLimit, 0x100000);
  WriteBmpOfSize(overLimit, 0x100001);
  std::wstring atLimitWide = Utf8ToWide(atLimit), overLimitWide = Utf8ToWide(overLimit);

  EXPECT_EQ(scribon::PrepareUploadImage(atLimitWide.c_str()).path(), atLimitWide);
  {
    scribon::UploadFile upload = scribon::PrepareUploadImage(overLimitWide.c_str());
    ASSERT_FALSE(upload.empty());
    EXPECT_NE(upload.path(), overLimitWide);
    EXPECT_EQ(FreeImage_GetFileType(WideToUtf8(upload.path()).c_str(), 0), FIF_JPEG);
    EXPECT_EQ(SizeOf(upload.path()).width, 512);
    EXPECT_EQ(FilesLeft().size(), 1u);
    // In a folder this process owns, which a later process removes should this one be killed.
    EXPECT_TRUE(fs::path(WideToUtf8(upload.path())).parent_path().filename().string().starts_with("scribon-"));
  }
  EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(PicturePreparation, ReencodingsAtTheSameMomentGetTheirOwnFiles) {
  std::string picture = pictures_ / "p.png";
  WritePicture(picture, 40, 30);
  std::wstring wide = Utf8ToWide(picture);
  std::wstring first = scribon::ShrinkForUpload(wide.c_str());
  std::wstring second = scribon::ShrinkForUpload(wide.c_str());
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(SizeOf(first).width, 40);
  EXPECT_EQ(SizeOf(second).width, 40);
}

TEST_F(PicturePreparation, PictureRoutinesOfTheInterface) {
  std::string wide = pictures_ / "wide.png", square = pictures_ / "square.png", small = pictures_ / "small.bmp";
  WritePicture(wide, 3000, 1000);
  WritePicture(square, 1500, 1500);
  WritePicture(small, 64, 48, FIF_BMP);
  std::wstring widePath = Utf8ToWide(wide), squarePath = Utf8ToWide(square), smallPath = Utf8ToWide(small);
  PubData::CPubData data;

  std::wstring preview = data.LargePicToMin(widePath);
  ASSERT_NE(preview, widePath);
  EXPECT_EQ(SizeOf(preview).width, 1500);
  EXPECT_EQ(SizeOf(preview).height, 500);
  EXPECT_EQ(data.LargePicToMin(squarePath), squarePath);

  std::wstring jpeg = data.Bmp2Jpg(smallPath);
  EXPECT_EQ(FreeImage_GetFileType(WideToUtf8(jpeg).c_str(), 0), FIF_JPEG);
  EXPECT_EQ(SizeOf(jpeg).width, 64);
  EXPECT_EQ(SizeOf(jpeg).height, 48);

  int width = 0, height = 0;
  EXPECT_TRUE(data.GetPic_Width_Height(widePath, width, height));
  EXPECT_EQ(width, 3000);
  EXPECT_EQ(height, 1000);
  EXPECT_TRUE(data.GetOcrPic_Width_Height(smallPath, width, height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
}

TEST_F(PicturePreparation, UnreadablePicturesGiveNothing) {
  std::string wrongName = pictures_ / "picture.png";
  WritePicture(wrongName, 8, 8, FIF_BMP);  // named .png, holds a BMP: the contents decide
  const std::pair<std::string, bool> kFiles[] = {
      {"", false},
      {pictures_ / "missing.png", false},
      {Fixture("empty.png"), false},
      {Fixture("truncated.png"), false},
      {Fixture("not_a_picture.png"), false},
      {pictures_.path(), false},
      {wrongName, true},
  };
  PubData::CPubData data;
  for (const auto& [file, readable] : kFiles) {
    SCOPED_TRACE(file);
    std::wstring path = Utf8ToWide(file);
    int width = -1, height = -1;
    EXPECT_EQ(data.GetPic_Width_Height(path, width, height), readable);
    if (!readable) {
      EXPECT_EQ(width, -1);
    }
    EXPECT_EQ(data.Bmp2Jpg(path).empty(), !readable);
    EXPECT_EQ(data.LargePicToMin(path).empty(), !readable);
  }
  EXPECT_EQ(FilesLeft().size(), 1u);  // the one Bmp2Jpg copy, which the caller owns
}

// Transparent pixels become white; the fourth byte of a 32-bit BMP is no transparency.
TEST_F(PicturePreparation, TransparencyIsLaidOnWhite) {
  struct AlphaCase {
    const char* name;
    FREE_IMAGE_FORMAT format;
    BYTE alpha;
    BYTE expectedRed;
  };
  const AlphaCase kCases[] = {
      {"transparent.png", FIF_PNG, 0, 255},
      {"opaque.png", FIF_PNG, 255, 200},
      {"padded.bmp", FIF_BMP, 0, 200},
  };
  PubData::CPubData data;
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    scribon::Bitmap bitmap(FreeImage_Allocate(16, 16, 32));
    for (int y = 0; y < 16; ++y) {
      BYTE* pixels = FreeImage_GetScanLine(bitmap.get(), y);
      for (int x = 0; x < 16; ++x) {
        pixels[4 * x + FI_RGBA_RED] = 200;
        pixels[4 * x + FI_RGBA_GREEN] = 0;
        pixels[4 * x + FI_RGBA_BLUE] = 0;
        pixels[4 * x + FI_RGBA_ALPHA] = row.alpha;
      }
    }
    std::string path = pictures_ / row.name;
    ASSERT_TRUE(FreeImage_Save(row.format, bitmap.get(), path.c_str(), 0));
    std::wstring widePath = Utf8ToWide(path);
    scribon::Bitmap jpeg(scribon::LoadAnyImage(data.Bmp2Jpg(widePath).c_str()));
    ASSERT_TRUE(jpeg);
    RGBQUAD pixel;
    FreeImage_GetPixelColor(jpeg.get(), 8, 8, &pixel);
    EXPECT_NEAR(pixel.rgbRed, row.expectedRed, 6);
  }
}

// A PNG larger than its target is shrunk as it is read, row by row, whatever its kind of
// pixels: the copy has the target's size and the colours the picture shows on white. An
// interlaced PNG, which cannot be read so, and any other format are left to the caller.
TEST_F(PicturePreparation, ALargePngIsShrunkRowByRow) {
  struct PngCase {
    const char* name;
    int bits;  // 8: grey palette, 24, 32 with alpha 0 (transparent) or 255
    BYTE alpha;
    int flags;
    bool streamed;
    BYTE expectedRed, expectedGreen;
  };
  const PngCase kCases[] = {
      {"rgb.png", 24, 255, PNG_DEFAULT, true, 200, 40},
      {"opaque_rgba.png", 32, 255, PNG_DEFAULT, true, 200, 40},
      {"transparent_rgba.png", 32, 0, PNG_DEFAULT, true, 255, 255},
      {"grey.png", 8, 255, PNG_DEFAULT, true, 120, 120},
      {"interlaced.png", 24, 255, PNG_INTERLACED, false, 0, 0},
      {"other.bmp", 24, 255, 0, false, 0, 0},
  };
  const scribon::TargetRule quarter = [](int width, int height) { return scribon::PixelSize{width / 4, height / 4}; };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    scribon::Bitmap bitmap(FreeImage_Allocate(64, 48, row.bits));
    if (row.bits == 8) {
      RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    for (int y = 0; y < 48; ++y) {
      BYTE* pixels = FreeImage_GetScanLine(bitmap.get(), y);
      for (int x = 0; x < 64; ++x) {
        if (row.bits == 8) {
          pixels[x] = 120;
          continue;
        }
        // The top quarter (FreeImage's last rows) is black, so that a copy upside down shows.
        BYTE* pixel = pixels + x * row.bits / 8;
        pixel[FI_RGBA_RED] = y >= 36 ? 0 : 200;
        pixel[FI_RGBA_GREEN] = y >= 36 ? 0 : 40;
        pixel[FI_RGBA_BLUE] = 0;
        if (row.bits == 32) pixel[FI_RGBA_ALPHA] = row.alpha;
      }
    }
    const std::string path = pictures_ / row.name;
    ASSERT_TRUE(FreeImage_Save(std::string(row.name).ends_with(".bmp") ? FIF_BMP : FIF_PNG, bitmap.get(), path.c_str(),
                               row.flags));
    const std::optional<std::wstring> shrunk = scribon::ShrinkPngRowByRow(Utf8ToWide(path).c_str(), quarter);
    ASSERT_EQ(shrunk.has_value(), row.streamed);
    if (!row.streamed) continue;
    scribon::Bitmap jpeg(scribon::LoadAnyImage(shrunk->c_str()));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(FreeImage_GetWidth(jpeg.get()), 16u);
    EXPECT_EQ(FreeImage_GetHeight(jpeg.get()), 12u);
    RGBQUAD pixel;
    FreeImage_GetPixelColor(jpeg.get(), 8, 4, &pixel);
    EXPECT_NEAR(pixel.rgbRed, row.expectedRed, 6);
    EXPECT_NEAR(pixel.rgbGreen, row.expectedGreen, 6);
    if (row.bits == 8 || row.alpha == 0) continue;
    FreeImage_GetPixelColor(jpeg.get(), 8, 11, &pixel);
    EXPECT_NEAR(pixel.rgbRed, 0, 6) << "the top row";
  }
  // A PNG already within its target is not copied; a PNG cut short is left to the caller.
  const std::string small = pictures_ / "small.png", cut = pictures_ / "cut.png";
  WritePicture(small, 8, 8);
  EXPECT_FALSE(scribon::ShrinkPngRowByRow(Utf8ToWide(small).c_str(), &scribon::PreviewTargetSize));
  {
    std::ifstream in(pictures_ / "rgb.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  EXPECT_FALSE(scribon::ShrinkPngRowByRow(Utf8ToWide(cut).c_str(), quarter));
}

TEST_F(PicturePreparation, AnIconGivesItsLastImage) {
  std::string icon = pictures_ / "two.ico";
  FIMULTIBITMAP* pages = FreeImage_OpenMultiBitmap(FIF_ICO, icon.c_str(), TRUE, FALSE, TRUE, 0);
  for (int side : {16, 48}) {
    FIBITMAP* page = FreeImage_Allocate(side, side, 32);
    FreeImage_AppendPage(pages, page);
    FreeImage_Unload(page);
  }
  FreeImage_CloseMultiBitmap(pages, 0);
  EXPECT_EQ(SizeOf(Utf8ToWide(icon)).width, 48);
}

TEST(TextBlock, DefaultsAndCopies) {
  tagScShape block;
  EXPECT_EQ(block.left | block.top | block.right | block.bottom | block.groupId, 0);
  EXPECT_TRUE(block.text.empty());
  PubData::CPubData data;
  EXPECT_EQ(data.pdf2wordMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace

// Pictures whose header announces more pixels than can be decoded: a PNG of one-bit grey
// made of a few hundred kilobytes of zlib zeros, and a GIF whose one frame claims far more
// than its screen. Nothing of them is decoded, nothing is sent, no file is left.
TEST_F(PicturePreparation, PictureBombsAreRefusedFromTheirHeader) {
  struct Bomb {
    std::string name;
    int width, height;
  };
  const Bomb kBombs[] = {{"bomb_30000.png", 30000, 30000}, {"bomb_65535.png", 65535, 65535}};
  std::vector<std::string> files;
  for (const Bomb& bomb : kBombs) {
    files.push_back(pictures_ / bomb.name);
    ASSERT_TRUE(test_support::WritePngBomb(files.back(), bomb.width, bomb.height));
  }
  // Screen 1 x 1, one frame of 60000 x 60000 without pixel data.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                               0x2C, 0, 0, 0, 0, 0x60, 0xEA, 0x60, 0xEA, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
  files.push_back(pictures_ / "frame_beyond_screen.gif");
  std::ofstream(files.back(), std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);

  const std::wstring kTold[] = {L"图片尺寸过大（30000 x 30000）", L"图片尺寸过大（65535 x 65535）",
                                L"图片尺寸过大（60000 x 60000）"};
  PubData::CPubData data;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(picture_bounds::TooLargeReason(files[i]), kTold[i]);
    std::wstring path = Utf8ToWide(files[i]);
    int width = -1, height = -1;
    EXPECT_FALSE(data.GetPic_Width_Height(path, width, height));
    EXPECT_EQ(width, -1);
    EXPECT_FALSE(data.GetOcrPic_Width_Height(path, width, height));
    EXPECT_TRUE(data.LargePicToMin(path).empty());
    EXPECT_TRUE(data.Bmp2Jpg(path).empty());
    EXPECT_TRUE(scribon::PrepareUploadImage(path.c_str()).empty());
  }
  EXPECT_TRUE(FilesLeft().empty());
}

// A JPEG is decoded by libjpeg at 1/2, 1/4 or 1/8 of its size, as far as the caller's
// target allows and the budget demands; other formats only whole or not at all.
TEST(PictureBounds, LoadFlagsReduceJpegsForTheNeededSideAndTheBudget) {
  struct FlagCase {
    FREE_IMAGE_FORMAT format;
    int width, height, neededSide;
    std::optional<int> requestedSide;  // the JPEG size asked of FreeImage; 0: whole
  };
  const FlagCase kCases[] = {
      {FIF_PNG, 9000, 8000, 0, 0},          {FIF_PNG, 30000, 30000, 1, std::nullopt},
      {FIF_JPEG, 9000, 8000, 8192, 0},      {FIF_JPEG, 9000, 8000, 1500, 2250},  // 1/4: 2250 x 2000
      {FIF_JPEG, 1400, 900, 1500, 0},       {FIF_JPEG, 20000, 20000, 0, 10000},  // the budget asks 1/2
      {FIF_JPEG, 65500, 65500, 0, 8187},    {FIF_JPEG, 65500, 65500, 1, 8187},
      {FIF_JPEG, 65500, 1, 0, 0},           {FIF_GIF, 0, 10, 0, std::nullopt},
  };
  for (const FlagCase& row : kCases) {
    SCOPED_TRACE(std::to_string(row.format) + ": " + std::to_string(row.width) + " x " + std::to_string(row.height) +
                 " for " + std::to_string(row.neededSide));
    std::optional<int> flags =
        picture_bounds::BoundedLoadFlags({int(row.format), row.width, row.height}, row.neededSide);
    ASSERT_EQ(flags.has_value(), row.requestedSide.has_value());
    if (flags) {
      EXPECT_EQ(*flags >> 16, *row.requestedSide);
    }
  }
}

TEST_F(PicturePreparation, LargeJpegsAreDecodedReducedAndKeepTheirSize) {
  std::string file = pictures_ / "wide.jpg";
  FIBITMAP* grey = FreeImage_Allocate(6000, 4000, 8);
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, grey, file.c_str(), 0));
  FreeImage_Unload(grey);
  std::wstring path = Utf8ToWide(file);

  scribon::LoadedPicture preview = scribon::LoadPicture(path.c_str(), &scribon::PreviewTargetSize);
  ASSERT_TRUE(preview.bitmap);
  EXPECT_EQ(FreeImage_GetWidth(preview.bitmap.get()), 1500u);  // 1/4, still the preview's 1500
  EXPECT_EQ(preview.size.width, 6000);
  EXPECT_EQ(preview.size.height, 4000);

  PubData::CPubData data;
  int width = 0, height = 0;
  EXPECT_TRUE(data.GetPic_Width_Height(path, width, height));
  EXPECT_EQ(width, 6000);
  EXPECT_EQ(height, 4000);
  std::wstring smaller = data.LargePicToMin(path);
  EXPECT_EQ(SizeOf(smaller).width, 1500);
  EXPECT_EQ(SizeOf(smaller).height, 1000);
}
