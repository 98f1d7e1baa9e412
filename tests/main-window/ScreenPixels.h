// The X server's screen read directly, fast enough to poll for the moment a picture
// appears, and the pictures whose appearance is looked for: of one strong hue each, with
// enough structure that the codecs do real work, on windows that show none of them.
#pragma once

#include <string>

#include "ProgramOnScreen.h"

struct _XDisplay;

namespace on_screen {

enum class Hue { kRed, kGreen, kBlue };

// Writes a width x height picture of the hue (".png" or ".jpg" by the path's ending).
bool WriteHuePicture(const std::string& path, int width, int height, Hue hue);

class ScreenPixels {
 public:
  ScreenPixels();  // the display of $DISPLAY
  ~ScreenPixels();
  ScreenPixels(const ScreenPixels&) = delete;
  ScreenPixels& operator=(const ScreenPixels&) = delete;

  bool ok() const { return display_ != nullptr; }
  // The share (0 to 1) of the screen rectangle's pixels that are a picture's of the hue.
  double HueShare(const ScreenWindow& area, Hue hue);

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace on_screen
