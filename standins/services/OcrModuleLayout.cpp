#include "OcrModuleLayout.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <limits>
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

bool SplitsLinesApart(const std::vector<LayoutLine>& lines, double lineHeight) {
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = 0; j < lines.size(); ++j) {
      const PixelRect& left = lines[i].box;
      const PixelRect& right = lines[j].box;
      if (lines[i].block == lines[j].block || right.left < left.right) continue;
      const int shared = std::min(left.bottom, right.bottom) - std::max(left.top, right.top);
      const int lower = std::min(left.bottom - left.top, right.bottom - right.top);
      if (2 * shared > lower && right.left - left.right < 2 * lineHeight) return true;
    }
  }
  return false;
}

bool SameLineRead(const PixelRect& a, const PixelRect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  if (width <= 0 || height <= 0) return false;
  const long long smaller = std::min(static_cast<long long>(a.right - a.left) * (a.bottom - a.top),
                                     static_cast<long long>(b.right - b.left) * (b.bottom - b.top));
  return 2 * width * height > smaller;
}

int PagePiece::BlockAt(int top, int bottom) const {
  int found = layout.front().block, most = 0;
  for (const auto& line : layout) {
    int overlap = std::min(bottom, line.box.bottom) - std::max(top, line.box.top);
    if (overlap > most) {
      most = overlap;
      found = line.block;
    }
  }
  return found;
}

std::vector<PagePiece> GroupIntoPieces(const std::vector<LayoutLine>& lines, int wantedPieces, int minLines,
                                       int pictureWidth, int pictureHeight) {
  int total = int(lines.size());
  int perPiece = std::max({1, minLines, (total + std::max(1, wantedPieces) - 1) / std::max(1, wantedPieces)});
  std::vector<PagePiece> pieces;
  std::vector<PixelRect> tight;
  std::vector<int> owner(lines.size());
  auto addPiece = [&](int start, int end) {
    PixelRect box = lines[start].box;
    for (int i = start; i < end; ++i) {
      const PixelRect& line = lines[i].box;
      box = {std::min(box.left, line.left), std::min(box.top, line.top), std::max(box.right, line.right),
             std::max(box.bottom, line.bottom)};
      owner[i] = int(pieces.size());
    }
    pieces.push_back({box, std::vector<LayoutLine>(lines.begin() + start, lines.begin() + end)});
    tight.push_back(box);
  };
  for (int first = 0; first < total;) {
    // A block that starts below every line so far continues the run: a page the layout
    // cut into many short blocks still splits into even pieces.
    int end = first + 1, lowest = lines[first].box.bottom;
    while (end < total && (lines[end].block == lines[end - 1].block || lines[end].box.top >= lowest))
      lowest = std::max(lowest, lines[end++].box.bottom);
    // Even shares, so that no piece of a run falls much below the others.
    int count = end - first;
    int shares = std::max(1, std::min((count + perPiece - 1) / perPiece, count / std::max(1, minLines)));
    // A cut runs only through a clear gap: on a page scanned askew the layout gives
    // neighbouring lines boxes that touch, and a cut between them takes the ends of one
    // line's characters into the other's piece.
    std::vector<int> lowestAbove(count + 1, 0), highestBelow(count + 1, std::numeric_limits<int>::max());
    int tallest = 0;
    for (int i = 0; i < count; ++i) {
      lowestAbove[i + 1] = std::max(lowestAbove[i], lines[first + i].box.bottom);
      tallest = std::max(tallest, lines[first + i].box.bottom - lines[first + i].box.top);
    }
    for (int i = count - 1; i >= 0; --i) highestBelow[i] = std::min(highestBelow[i + 1], lines[first + i].box.top);
    auto clearGapBefore = [&](int cut) {
      return highestBelow[cut - first] - lowestAbove[cut - first] >= std::max(2, tallest / 4);
    };
    int start = first, least = std::max(1, minLines);
    for (int share = 1; share < shares; ++share) {
      int cut = first + share * (count / shares) + std::min(share, count % shares);
      cut = std::max(cut, start + least);
      while (cut < end - least && !clearGapBefore(cut)) ++cut;
      if (cut > end - least || !clearGapBefore(cut)) break;
      addPiece(start, cut);
      start = cut;
    }
    addPiece(start, end);
    first = end;
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    int tallest = 0;
    for (const auto& line : pieces[p].layout) tallest = std::max(tallest, line.box.bottom - line.box.top);
    // Tesseract pads each line it reads with the picture around it; a line that starts at
    // the edge of its piece loses its first character. So a piece reaches across the page,
    // and half a line above and below, as far as the lines of other pieces allow.
    int margin = std::max(2, tallest / 2);
    PixelRect& area = pieces[p].area;
    area = {0, std::max(0, area.top - margin), pictureWidth, std::min(pictureHeight, area.bottom + margin)};
    for (size_t i = 0; i < lines.size(); ++i)
      if (owner[i] != int(p)) KeepClearOf(lines[i].box, tight[p], area);
  }
  return pieces;
}

}  // namespace services
