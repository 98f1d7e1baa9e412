// A recognised block as the OCR client gives it, for the Docwright tests.
#pragma once

#include <string>

#include "ocrclient/PubData.h"

inline tagScShape Block(const std::string& ansiText, int left, int top, int right, int bottom) {
  tagScShape block;
  block.text = ansiText;
  block.left = left;
  block.top = top;
  block.right = right;
  block.bottom = bottom;
  return block;
}
