#include "OcrModulePreparation.h"

#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>

namespace services {

std::string RecognitionLanguages() {
  const char* chosen = std::getenv("ZROCR_OCR_LANGUAGES");
  return chosen && *chosen ? chosen : "chi_sim+eng";
}

bool PreparationWanted() {
  const char* preparation = std::getenv("ZROCR_OCR_PREPARATION");
  return !preparation || std::strcmp(preparation, "upscale") != 0;
}

Pix* PreparePicture(Pix* picture) {
  if (!PreparationWanted()) return nullptr;
  (void)picture;
  return nullptr;
}

}  // namespace services
