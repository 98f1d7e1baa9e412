// Driving Docwright the way ZROCR does: lines built from blocks as the caller
// encodes them, handed over in either form the program accepts, and the
// documents it writes read back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PdfFixtures.h"

namespace docwright_test {

struct Block {
  std::string text;  // UTF-8
  int left, top, right, bottom;
};

// The caller's encoding: line breaks removed, a double quote escaped with a
// backslash, Base64 of the UTF-8 bytes; then the four coordinates.
std::string Item(const Block& block);
// A path with a space wrapped in double quotes, as the caller inserts it.
std::string Quoted(const std::string& path);
std::string TextLine(const std::string& command, const std::string& outputPath, int width, int rowHeight,
                     const std::vector<Block>& blocks);

enum class LineForm {
  WholeLine,       // one argument holding the line as the caller built it
  ArgumentVector,  // split by the Windows rules: quotes removed, empty items vanish
};

testing_support::ProcessResult RunDocwright(const std::string& line, LineForm form = LineForm::WholeLine,
                                            const std::vector<std::pair<std::string, std::string>>& environment = {});

// What a document holds, in order.
struct Frame {
  int x, y, width;
};
struct DocxContent {
  std::vector<std::string> parts;  // the archive's entries
  std::vector<std::string> texts;  // every w:t, in body order
  std::vector<Frame> frames;       // every w:framePr
  int sections = 0;                // w:sectPr elements
  bool wellFormed = false;
};
DocxContent ReadDocx(const std::string& path);

}  // namespace docwright_test
