#include "OcrModulePreparation.h"

#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>

namespace services {

std::string RecognitionLanguages() {
  const char* chosen = std::getenv("ZROCR_OCR_LANGUAGES");
  return chosen && *chosen ? chosen : "chi_sim+eng";
}

namespace {

// Paper under uneven light: the background map (the paper's brightness in tiles of about
// a character, ink left out) spans more than this many grey levels.
constexpr l_uint32 kUnevenBackground = 40;

// Tesseract thresholds a page with one global level, which loses text in the shadowed
// part of a photographed page. The background is divided out (paper at one level), then
// the grey range is stretched so that paper is white and ink black again.
Pix* FlattenedBackground(Pix* picture) {
  Pix* grey = pixConvertTo8(picture, 0);
  if (!grey) return nullptr;
  Pix* map = nullptr;
  l_uint32 darkPaper = 0, lightPaper = 0;
  bool uneven = pixGetBackgroundGrayMap(grey, nullptr, 10, 15, 100, 50, &map) == 0 && map &&
                pixGetRankValue(map, 1, 0.02f, &darkPaper) == 0 && pixGetRankValue(map, 1, 0.98f, &lightPaper) == 0 &&
                lightPaper - darkPaper > kUnevenBackground;
  pixDestroy(&map);
  Pix* flat = uneven ? pixBackgroundNormSimple(grey, nullptr, nullptr) : nullptr;
  pixDestroy(&grey);
  if (flat) pixGammaTRC(flat, flat, 1.0f, 60, 200);
  return flat;
}

}  // namespace

bool PreparationWanted() {
  const char* preparation = std::getenv("ZROCR_OCR_PREPARATION");
  return !preparation || std::strcmp(preparation, "upscale") != 0;
}

// Scans laid 2 to 3 degrees askew are read as well as straight ones (Tesseract finds the
// lines' slope itself), so pictures are not turned. The engine's line reader sees only grey,
// so a colour picture is made grey first: in colour, thresholding (once for each channel),
// scaling and cutting out each line take several times the work (a dense page read a
// twelfth faster in grey, to the same text).
Pix* PreparePicture(Pix* picture) {
  if (!PreparationWanted() || pixGetDepth(picture) == 1) return nullptr;
  if (Pix* flat = FlattenedBackground(picture)) return flat;
  return pixGetDepth(picture) == 32 ? pixConvertRGBToLuminance(picture) : nullptr;
}

}  // namespace services
