// What the stand-in's engines read and how pictures are made ready for them: the models
// loaded, and the flattening of unevenly lit backgrounds before recognition.
#pragma once

#include <string>

struct Pix;

namespace services {

// The models every engine loads, in Tesseract's "a+b" form. ZROCR_OCR_LANGUAGES in the
// environment names others, so that choices can be measured against each other.
std::string RecognitionLanguages();

// Whether pictures are flattened before recognition and what was read is mended after it
// (doubtful words read again, marks set as Chinese print sets them). ZROCR_OCR_PREPARATION
// set to "upscale" leaves pictures as they come (only small text is still scaled up) and
// the text as the engine read it, as the service did before, for measurement.
bool PreparationWanted();

// A new picture ready for recognition, or null when the picture is best read as it is.
// The caller owns the result.
Pix* PreparePicture(Pix* picture);

}  // namespace services
