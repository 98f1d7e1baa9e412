// A JPEG picture of a given size with some structure, so that the codecs do real work.
#pragma once

#include <string>

bool WritePicture(const std::string& path, int width, int height);
