// Rendered pages are written by our own PNG writer; the preparation step reads them with
// FreeImage, whose PNG reader checks every chunk, so it is the judge here.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PdfFixtures.h"
#include "pdf/PngWriter.h"

namespace {

TEST(PngWriter, FreeImageReadsBackEveryPixelOfEachLayout) {
  struct LayoutCase {
    int components, width, height, padding;
  };
  // 600 x 500 RGBA is larger than one IDAT chunk even compressed, as noise does not shrink.
  const LayoutCase kCases[] = {{1, 31, 7, 3}, {3, 794, 40, 5}, {4, 600, 500, 0}, {3, 1, 1, 0}};
  testing_support::TempFolder folder;
  std::mt19937 random(7);
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.components);
    std::ptrdiff_t stride = row.width * row.components + row.padding;
    std::vector<unsigned char> samples(size_t(stride) * row.height);
    for (auto& sample : samples) sample = static_cast<unsigned char>(random());
    std::string path = folder / "page.png";
    ASSERT_TRUE(WriteFastPng(path, samples.data(), row.width, row.height, stride, row.components));
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(int(FreeImage_GetWidth(bitmap)), row.width);
    ASSERT_EQ(int(FreeImage_GetHeight(bitmap)), row.height);
    ASSERT_EQ(int(FreeImage_GetBPP(bitmap)), 8 * row.components);
    int mismatches = 0;
    for (int y = 0; y < row.height; ++y) {
      // FreeImage keeps rows bottom up and colour in its own order.
      const BYTE* read = FreeImage_GetScanLine(bitmap, row.height - 1 - y);
      const unsigned char* written = samples.data() + y * stride;
      for (int x = 0; x < row.width; ++x) {
        const unsigned char* pixel = written + x * row.components;
        const BYTE* back = read + x * row.components;
        bool same = row.components == 1
                        ? back[0] == pixel[0]
                        : back[FI_RGBA_RED] == pixel[0] && back[FI_RGBA_GREEN] == pixel[1] &&
                              back[FI_RGBA_BLUE] == pixel[2] && (row.components == 3 || back[FI_RGBA_ALPHA] == pixel[3]);
        mismatches += !same;
      }
    }
    EXPECT_EQ(mismatches, 0);
    FreeImage_Unload(bitmap);
  }
}

TEST(PngWriter, UnwritablePathFails) {
  unsigned char pixel[3] = {1, 2, 3};
  EXPECT_FALSE(WriteFastPng("/nonexistent-folder/page.png", pixel, 1, 1, 3, 3));
  EXPECT_FALSE(WriteFastPng("/dev/full", pixel, 1, 1, 3, 3));
  testing_support::TempFolder folder;
  EXPECT_FALSE(WriteFastPng(folder / "grey-alpha.png", pixel, 1, 1, 2, 2));
  EXPECT_FALSE(WriteFastPng(folder / "empty.png", pixel, 0, 1, 3, 3));
}

}  // namespace
