// Splitting a page into pieces that separate engines can recognise at once: the text lines
// of the page's layout, grouped into runs of neighbouring lines of one block each, kept in
// the layout's reading order.
#pragma once

#include <tesseract/publictypes.h>

#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace services {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// One text line found by the layout analysis, in the picture's pixels.
struct LayoutLine {
  PixelRect box;
  int block = 0;  // index of its text block, in reading order
};

// A run of neighbouring lines, of one block or of blocks stacked one below the other, and
// the part of the picture that holds them.
struct PagePiece {
  PixelRect area;
  std::vector<LayoutLine> layout;  // its lines, never none

  // The block of the layout line that a line read in the piece (picture pixels) overlaps
  // most in height.
  int BlockAt(int top, int bottom) const;
};

// Runs the engine's layout analysis in mode on the picture it holds and returns the text
// lines of its text blocks in reading order. The engine stays in that mode.
std::vector<LayoutLine> AnalyseTextLines(tesseract::TessBaseAPI& engine, tesseract::PageSegMode mode);

double MedianLineHeight(const std::vector<LayoutLine>& lines);

// True when the layout put pieces of one text line into blocks side by side: two lines of
// different blocks at the same height with less than two line heights between them. Such a
// layout would have each piece read the words of the others, so the page is split along
// its whole lines instead. Real columns stand further apart.
bool SplitsLinesApart(const std::vector<LayoutLine>& lines, double lineHeight);

// True when two boxes read in different pieces are one line read twice: they share most of
// the smaller box. Lines of a page never overlap so much.
bool SameLineRead(const PixelRect& a, const PixelRect& b);

// Groups lines into pieces of at least minLines lines (fewer only where a run has fewer),
// aiming at wantedPieces pieces. A piece holds lines of one block, or of blocks that follow
// each other down the page; side-by-side columns never share one. Pieces are cut only
// through a clear gap between lines, a quarter of a line high. A piece's area spans the
// picture's width and half a line above and below its lines, but never reaches into the
// lines of other pieces, so no line is read twice. Areas are clipped to the picture.
std::vector<PagePiece> GroupIntoPieces(const std::vector<LayoutLine>& lines, int wantedPieces, int minLines,
                                       int pictureWidth, int pictureHeight);

}  // namespace services
