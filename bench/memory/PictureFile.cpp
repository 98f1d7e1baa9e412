/*
 * Computes a repeatable pixel pattern in a 24-bit bitmap and saves it as a JPEG.
 */
#include "PictureFile.h"

#include <FreeImage.h>

bool WritePicture(const std::string& path, int width, int height) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      // Wraps modulo 256: x = 40, y = 0 gives 280, stored as 24.
      row[3 * x] = static_cast<BYTE>(x * 7 + y);
      row[3 * x + 1] = static_cast<BYTE>((x ^ y) & 0xFF);
      row[3 * x + 2] = static_cast<BYTE>(y * 3);
    }
  }
  const bool saved = FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), JPEG_QUALITYNORMAL) != 0;
  // Reached whether or not the save succeeded, so the bitmap is freed either way.
  FreeImage_Unload(bitmap);
  return saved;
}
