#include "OcrModuleLayout.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <memory>

namespace services {
namespace {

bool Overlaps(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Pulls each side of area back to halfway between the piece's own lines (tight) and a
// line of another piece that the margin reached into.
void KeepClearOf(const PixelRect& foreign, const PixelRect& tight, PixelRect& area) {
  if (!Overlaps(foreign, area) || Overlaps(foreign, tight)) return;
  if (foreign.bottom <= tight.top) area.top = std::max(area.top, (foreign.bottom + tight.top + 1) / 2);
  else if (foreign.top >= tight.bottom) area.bottom = std::min(area.bottom, (foreign.top + tight.bottom) / 2);
  else if (foreign.right <= tight.left) area.left = std::max(area.left, (foreign.right + tight.left + 1) / 2);
  else if (foreign.left >= tight.right) area.right = std::min(area.right, (foreign.left + tight.right) / 2);
}

}  // namespace

std::vector<LayoutLine> AnalyseTextLines(tesseract::TessBaseAPI& engine, tesseract::PageSegMode mode) {
  engine.SetPageSegMode(mode);
  std::vector<LayoutLine> lines;
  std::unique_ptr<tesseract::PageIterator> layout(engine.AnalyseLayout());
  if (!layout) return lines;
  int block = -1;
  bool textBlock = false;
  do {
    // Only pictures and rules are left out: a text line the layout could not place in a
    // column (noise to it) still holds text that reading the whole page would keep.
    if (layout->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
      tesseract::PolyBlockType type = layout->BlockType();
      textBlock = !PTIsImageType(type) && !PTIsLineType(type);
      if (textBlock) ++block;
    }
    LayoutLine line;
    if (textBlock && layout->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top, &line.box.right,
                                         &line.box.bottom)) {
      line.block = block;
      lines.push_back(line);
    }
  } while (layout->Next(tesseract::RIL_TEXTLINE));
  return lines;
}

double MedianLineHeight(const std::vector<LayoutLine>& lines) {
  std::vector<int> heights;
  for (const auto& line : lines) heights.push_back(line.box.bottom - line.box.top);
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

std::vector<PagePiece> GroupIntoPieces(const std::vector<LayoutLine>& lines, int wantedPieces, int minLines,
                                       int pictureWidth, int pictureHeight) {
  int total = int(lines.size());
  int perPiece = std::max({1, minLines, (total + std::max(1, wantedPieces) - 1) / std::max(1, wantedPieces)});
  std::vector<PagePiece> pieces;
  std::vector<PixelRect> tight;
  std::vector<int> owner(lines.size());
  for (int first = 0; first < total;) {
    int end = first;
    while (end < total && lines[end].block == lines[first].block) ++end;
    // Even shares, so that no piece of a block falls much below the others.
    int count = end - first;
    int shares = std::max(1, std::min((count + perPiece - 1) / perPiece, count / std::max(1, minLines)));
    for (int share = 0, start = first; share < shares; ++share) {
      int size = count / shares + (share < count % shares ? 1 : 0);
      PixelRect box = lines[start].box;
      for (int i = start; i < start + size; ++i) {
        const PixelRect& line = lines[i].box;
        box = {std::min(box.left, line.left), std::min(box.top, line.top), std::max(box.right, line.right),
               std::max(box.bottom, line.bottom)};
        owner[i] = int(pieces.size());
      }
      pieces.push_back({box, lines[first].block, size});
      tight.push_back(box);
      start += size;
    }
    first = end;
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    int tallest = 0;
    for (size_t i = 0; i < lines.size(); ++i)
      if (owner[i] == int(p)) tallest = std::max(tallest, lines[i].box.bottom - lines[i].box.top);
    int margin = std::max(2, tallest / 4);
    PixelRect& area = pieces[p].area;
    area = {std::max(0, area.left - margin), std::max(0, area.top - margin), std::min(pictureWidth, area.right + margin),
            std::min(pictureHeight, area.bottom + margin)};
    for (size_t i = 0; i < lines.size(); ++i)
      if (owner[i] != int(p)) KeepClearOf(lines[i].box, tight[p], area);
  }
  return pieces;
}

}  // namespace services
