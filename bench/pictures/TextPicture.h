// Pictures of known text for tests and benchmarks: lines drawn with Pango in a CJK font,
// black on white, so that what the recogniser should read is known exactly.
#pragma once

#include <string>
#include <vector>

namespace zrocr_pictures {

struct DrawnLine {
  std::string text;  // UTF-8
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct TextPicture {
  int width = 0;
  int height = 0;
  std::vector<DrawnLine> lines;  // the ink box of each line
};

// How the page looks besides its text: the harder pictures users send.
struct PictureLook {
  // A photo of paper: uneven light, a coloured tint, soft blotches and grain; text in dark ink.
  bool photoBackground = false;
  // The page turned clockwise by this much about its centre, as a scan laid slightly askew.
  double angleDegrees = 0;
  // Drawn this many times larger and reduced to fontPixels by averaging, as a scanner at low
  // resolution sees the page (soft edges) rather than as a screen draws small text (hinted).
  double reduceFrom = 1;
  // The picture is at least this large (a page with its text in the top left part);
  // 0 keeps the size the text needs.
  int pageWidth = 0;
  int pageHeight = 0;
  // The distance from one line to the next, in em.
  double lineStepEm = 1.8;
};

// Draws the lines one below the other at fontPixels (the em size in pixels) with a margin,
// writes a PNG and returns what was drawn. The picture is as wide as the longest line needs.
// The line boxes are those of the upright page.
TextPicture WriteTextPng(const std::vector<std::string>& lines, double fontPixels, const std::string& pngPath,
                         const PictureLook& look = {});

// Draws columns of lines side by side, each as WriteTextPng draws one, a gutter of three
// em between them. The lines come back column by column, in reading order.
TextPicture WriteColumnsPng(const std::vector<std::vector<std::string>>& columns, double fontPixels,
                            const std::string& pngPath, const PictureLook& look = {});

// Character error rate of recognised against expected: edit distance over code points,
// divided by the expected length; whitespace is ignored on both sides.
double CharacterErrorRate(const std::string& expected, const std::string& recognised);

}  // namespace zrocr_pictures
