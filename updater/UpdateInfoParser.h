// Reads a product's update description (a JSON document) into update entries.
#pragma once

#include <string>

#include "UpInfo.h"

// Parses UTF-8 text, comments allowed, and fills entries by their index in the
// "update" array; texts are converted to the ANSI code page one by one after the
// parse, since converting the whole document first can break GBK characters whose
// second byte is a backslash. Returns false only when the text is not JSON. Values of
// an unexpected kind read as missing and never stop the other entries.
bool ParseUpdateInfo(const std::string& utf8Text, UpInfoMap& entries);
