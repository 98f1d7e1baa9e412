#include "PngRows.h"

#include <FreeImage.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace scribon {
namespace {

// Errors end the read (the caller falls back to a whole decode, which reports them);
// warnings are not for the user.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// libpng reports errors by a long jump back here: this frame holds nothing that needs
// destroying, and the row buffer belongs to the caller's frame.
bool ReadRows(png_structp png, png_infop info, FILE* file, std::vector<unsigned char>& buffer,
              const std::function<bool(int, int)>& start, const std::function<void(const unsigned char*)>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int colour = png_get_color_type(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
  png_set_expand(png);
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS)) {
    // Transparent pixels become white, as the picture would look on a page.
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
#if FREEIMAGE_COLORORDER == FREEIMAGE_COLORORDER_BGR
  png_set_bgr(png);
#endif
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 3) return false;
  if (!start(int(width), int(height))) return false;
  buffer.resize(size_t(width) * 3);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, buffer.data(), nullptr);
    row(buffer.data());
  }
  return true;
}

}  // namespace

bool ReadPngRows(const std::string& utf8Path, const std::function<bool(int width, int height)>& start,
                 const std::function<void(const unsigned char* row)>& row) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(utf8Path.c_str(), "rb"));
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> buffer;
  const bool read = info && ReadRows(png, info, file.get(), buffer, start, row);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return read;
}

}  // namespace scribon
