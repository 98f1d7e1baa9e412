/*
 * Paints noisy pictures with one strong colour channel and two weak ones, and measures how much of
 * a screen rectangle shows such pixels. The two halves share no state, only an agreement on
 * values: WriteHuePicture keeps the strong channel at 200 or more and the others at 94 or less,
 * while HueShare asks for above 150 and below 110. The margin absorbs JPEG loss, so a change to
 * one range must respect the other.
 */
#include "ScreenPixels.h"

#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace on_screen {

namespace {

// FreeImage's byte order of red, green and blue, the hue's channel first.
struct Channels {
  int strong, second, third;
};
Channels ChannelsOf(Hue hue) {
  switch (hue) {
    case Hue::kGreen:
      return {FI_RGBA_GREEN, FI_RGBA_RED, FI_RGBA_BLUE};
    case Hue::kBlue:
      return {FI_RGBA_BLUE, FI_RGBA_RED, FI_RGBA_GREEN};
    default:
      return {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
  }
}

}  // namespace

bool WriteHuePicture(const std::string& path, int width, int height, Hue hue) {
  const Channels channels = ChannelsOf(hue);
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (!bitmap) return false;
  // Gradients under a coarse grain, as a photo has: the grain is what makes a JPEG as
  // large, and as slow to decode, as a camera's.
  auto grain = [](int x, int y) {
    // One hash serves each 3 x 3 block, so pixels (0,0) to (2,2) share a grain; separate bits of
    // it feed the three channels.
    std::uint32_t h = std::uint32_t(x / 3) * 73856093u ^ std::uint32_t(y / 3) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
  };
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t g = grain(x, y);
      // At most 200 + 15 + 39 = 254, so the cast to a byte never wraps; the weak channels end at
      // 31 + 63 = 94.
      row[3 * x + channels.strong] = static_cast<BYTE>(200 + (x * 7 + y) % 16 + (g & 0x27));
      row[3 * x + channels.second] = static_cast<BYTE>(((x ^ y) & 0x1F) + ((g >> 8) & 0x3F));
      row[3 * x + channels.third] = static_cast<BYTE>(((y * 3) & 0x1F) + ((g >> 16) & 0x3F));
    }
  }
  const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  const bool saved = png ? FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_SPEED) != 0
                         : FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), 90) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

ScreenPixels::ScreenPixels() : display_(XOpenDisplay(nullptr)) {}

ScreenPixels::~ScreenPixels() {
  if (display_) XCloseDisplay(display_);
}

double ScreenPixels::HueShare(const ScreenWindow& area, Hue hue) {
  if (!display_ || area.width <= 0 || area.height <= 0) return 0;
  // The rectangle must lie within the screen, or the X server answers with a BadMatch error
  // instead of an image.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, unsigned(area.width),
                            unsigned(area.height), AllPlanes, ZPixmap);
  if (!image) return 0;
  // X's pixel holds red, green and blue from the high byte down.
  const int strongShift = hue == Hue::kRed ? 16 : hue == Hue::kGreen ? 8 : 0;
  long matching = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      bool matches = true;
      for (int shift : {16, 8, 0}) {
        const unsigned value = (pixel >> shift) & 0xFF;
        // For red, 220/60/40 counts, while white fails on green and blue.
        matches = matches && (shift == strongShift ? value > 150 : value < 110);
      }
      if (matches) ++matching;
    }
  }
  XDestroyImage(image);
  return double(matching) / (double(area.width) * double(area.height));
}

}  // namespace on_screen
