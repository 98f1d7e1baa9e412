/*
 * Turns the tokens of a page command into a TextCommand and derives the output name and format
 * from a path. ParseTextCommand reads the head, lets ItemLengths decide where each item starts,
 * decodes the items and checks the number ranges last. A false return can therefore leave the
 * command partly filled, and its contents should be used only after true.
 */
#include "TextCommand.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Arguments.h"
#include "common/Base64.h"
#include "TextCoding.h"

namespace docwright {
namespace {

constexpr size_t kHeadTokens = 3;
constexpr size_t kCoordinates = 4;

bool AreCoordinates(const std::vector<std::string>& tokens, size_t from) {
  if (from + kCoordinates > tokens.size()) return false;
  for (size_t i = from; i < from + kCoordinates; ++i)
    if (!ParseInt(tokens[i])) return false;
  return true;
}

// Whether a token reads as a block text the caller made: Base64 of UTF-8.
bool IsCallersText(const std::string& token) {
  // An empty token counts as an empty text. Since DecodeUtf8 marks damage with U+FFFD, a text that
  // really contains that character is turned down as well.
  if (token.empty()) return true;
  std::optional<std::string> bytes = DecodeBase64(token);
  return bytes && DecodeUtf8(*bytes).find(U'\uFFFD') == std::u32string::npos;
}

// For every position, how long the item starting there is: 5 tokens (text and
// box), 4 (a box whose empty text left no token) or 0 (no parse of the rest).
// Full items are preferred. With `strict`, a text must be Base64 of UTF-8: that
// tells "empty item, then a text of digits" from "a text, then a box" where
// both would split the line.
std::vector<size_t> ItemLengths(const std::vector<std::string>& tokens, size_t start, bool strict) {
  // Works from the last token back, because an item may start at a position only if everything
  // after it also splits into items. With T a text, "T 1 2 3 4 5 6 7 8" gets length 4 at the 5, as
  // a box alone, and then length 5 at T.
  std::vector<size_t> length(tokens.size() + 1, 0);
  std::vector<bool> parses(tokens.size() + 1, false);
  // Nothing left over counts as parsed, which is what lets the last item end exactly at the last
  // token.
  parses[tokens.size()] = true;
  for (size_t at = tokens.size(); at-- > start;) {
    if (at + 5 <= tokens.size() && parses[at + 5] && AreCoordinates(tokens, at + 1) &&
        (!strict || IsCallersText(tokens[at]))) {
      length[at] = 5;
    } else if (at + 4 <= tokens.size() && parses[at + 4] && AreCoordinates(tokens, at)) {
      length[at] = 4;
    }
    parses[at] = length[at] != 0;
  }
  // A failed parse clears every length, so callers need to test only the one at the start.
  if (!parses[start]) length.assign(length.size(), 0);
  return length;
}

std::string WithoutQuoteEscapes(std::string text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops only the backslash directly before a quote: a\"b becomes a"b, and of two backslashes
    // before a quote the first stays.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') continue;
    result.push_back(text[i]);
  }
  return result;
}

// Names the first number outside its range, or gives the empty text.
std::string OutOfRange(const char* what, int value, int lowest) {
  if (value >= lowest && value <= kLargestUnits) return {};
  return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(lowest) + ".." +
         std::to_string(kLargestUnits);
}

std::string FirstOutOfRange(const TextCommand& command) {
  std::string error = OutOfRange("picture width", command.pictureWidth, 0);
  // The row height may be negative, unlike the picture width; the page writer treats zero and
  // below as no row height.
  if (error.empty()) error = OutOfRange("row height", command.rowHeight, -kLargestUnits);
  for (size_t i = 0; i < command.blocks.size() && error.empty(); ++i) {
    const TextBlock& block = command.blocks[i];
    for (int coordinate : {block.left, block.top, block.right, block.bottom}) {
      // Items are numbered from 1 in the message, so a bad value in blocks[0] is reported as item
      // 1.
      error = OutOfRange(("item " + std::to_string(i + 1) + " coordinate").c_str(), coordinate, -kLargestUnits);
      if (!error.empty()) break;
    }
  }
  return error;
}

}  // namespace

bool ParseTextCommand(const std::vector<std::string>& tokens, TextCommand& command, std::string& error) {
  if (tokens.size() < kHeadTokens) {
    error = "expected an output path, a picture width and a row height";
    return false;
  }
  command.outputPath = Unquoted(tokens[0]);
  std::optional<int> width = ParseInt(tokens[1]);
  std::optional<int> rowHeight = ParseInt(tokens[2]);
  if (command.outputPath.empty() || !width || !rowHeight) {
    error = "malformed head: output path, picture width and row height expected";
    return false;
  }
  command.pictureWidth = *width;
  command.rowHeight = *rowHeight;
  command.blocks.clear();
  // A head without items is a valid, empty page. It must return here, since ItemLengths gives
  // length 0 at the end of the tokens and that would read as a failed parse.
  if (tokens.size() == kHeadTokens) {
    error = FirstOutOfRange(command);
    return error.empty();
  }

  std::vector<size_t> length = ItemLengths(tokens, kHeadTokens, true);
  // The second pass accepts any token as a text, so a block whose bytes are damaged UTF-8 can
  // still be placed.
  if (length[kHeadTokens] == 0) length = ItemLengths(tokens, kHeadTokens, false);
  if (length[kHeadTokens] == 0) {
    error = "the items do not form Base64 texts each followed by four coordinates";
    return false;
  }
  for (size_t at = kHeadTokens; at < tokens.size(); at += length[at]) {
    TextBlock block;
    // A four-token item starts with its box and keeps an empty text; otherwise the box begins one
    // token later.
    size_t box = at;
    if (length[at] == 5) {
      std::optional<std::string> decoded = DecodeBase64(tokens[at]);
      if (!decoded) {
        error = "item " + std::to_string(command.blocks.size() + 1) + " is not Base64";
        return false;
      }
      block.text = WithoutQuoteEscapes(std::move(*decoded));
      box = at + 1;
    }
    // These dereferences rely on AreCoordinates having parsed the same four tokens in ItemLengths.
    block.left = *ParseInt(tokens[box]);
    block.top = *ParseInt(tokens[box + 1]);
    block.right = *ParseInt(tokens[box + 2]);
    block.bottom = *ParseInt(tokens[box + 3]);
    command.blocks.push_back(std::move(block));
  }
  error = FirstOutOfRange(command);
  return error.empty();
}

std::string WordOutputName(std::string_view outputPath, Layout layout) {
  const char* mark = layout == Layout::KeepLayout ? "PB_" : "BJ_";
  // Only the last separator is rewritten, as a slash: in keep layout "out\a.doc" becomes
  // "out/PB_a.doc". A bare file name just gets the mark in front.
  size_t separator = outputPath.find_last_of("/\\");
  if (separator == std::string_view::npos) return mark + std::string(outputPath);
  return std::string(outputPath.substr(0, separator)) + "/" + mark + std::string(outputPath.substr(separator + 1));
}

DocumentFormat FormatOfPath(std::string_view path) {
  auto endsWith = [&](std::string_view ending) {
    if (path.size() < ending.size()) return false;
    // Only the path is lowered, so the endings passed in must be lower case; "A.DOCX" then matches
    // ".docx".
    return std::equal(ending.begin(), ending.end(), path.end() - ending.size(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  if (endsWith(".docx")) return DocumentFormat::Docx;
  if (endsWith(".doc")) return DocumentFormat::Rtf;
  return DocumentFormat::Unknown;
}

}  // namespace docwright
