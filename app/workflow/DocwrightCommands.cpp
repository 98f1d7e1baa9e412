/*
 * Builds the text lines that Docwright takes as commands and splits such a line back into
 * arguments. For a page, the picture width gives one scale, each block adds its encoded text and
 * scaled box, and the scaled heights give the row height in the head. Tokens are parted by single
 * spaces, so the quoting and encoding here must match what SplitDocwrightLine undoes.
 */
#include "workflow/DocwrightCommands.h"

#include <cmath>
#include <cstdio>

#include "common/Base64.h"
#include "platform/codepage.h"
#include "platform/osversion.h"

// Up to 1633 the divisor is the upper limit of the band plus 50, so 500 gives 500 / 844, about
// 0.592. Above that the factor falls as the width grows.
double GetWidth_Multiple(int w) {
  if (w <= 794) return w / 844.0;
  if (w <= 1123) return w / 1173.0;
  if (w <= 1633) return w / 1683.0;
  return 1633.0 / (w + 50);
}

// Heights 10, 20 and 30 have mean 20 and deviation about 8.16, so the result is 11. It turns
// negative when the deviation exceeds the mean by one or more.
int GetHeight_Row(const std::vector<int>& heights) {
  if (heights.empty()) return 0;
  double mean = 0;
  for (int h : heights) mean += h;
  mean /= heights.size();
  double squares = 0;
  for (int h : heights) squares += (h - mean) * (h - mean);
  return static_cast<int>(mean - std::sqrt(squares / heights.size()));
}

int ScaleCoordinate(int c, double s) { return static_cast<int>(c * s + 0.5); }

int GetSysVersion() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed query gives 0, which DocwrightLineLimit counts as an old system, so the shorter limit
  // applies.
  return GetVersionExW(&version) ? static_cast<int>(version.dwMajorVersion) : 0;
}

int DocwrightLineLimit() { return GetSysVersion() < 6 ? 1024 : 30720; }

std::wstring EncodeBlockText(const std::string& ansiText) {
  std::wstring text;
  for (wchar_t c : AnsiToWide(ansiText)) {
    if (c == L'\r' || c == L'\n') continue;
    if (c == L'"') text += L'\\';
    text += c;
  }
  const std::string utf8 = WideToUtf8(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  // The first call only measures; the second fills a buffer with one spare character, which the
  // resize cuts off.
  const int length = Base64Encode(bytes, static_cast<int>(utf8.size()), nullptr);
  if (length <= 0) return {};
  std::wstring encoded(length + 1, L'\0');
  Base64Encode(bytes, static_cast<int>(utf8.size()), encoded.data());
  encoded.resize(length);
  return encoded;
}

// Quotes inside the path are not escaped, so IsCommandLineSafePath has to have accepted it
// beforehand.
std::wstring QuotedIfSpaced(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

bool IsCommandLineSafePath(const std::wstring& path) {
  if (path.empty()) return false;
  for (wchar_t c : path)
    if (c == L'"' || c < 0x20 || c == 0x7F) return false;
  return true;
}

TextCommandLines BuildTextCommandLines(const std::vector<tagScShape>& blocks, int pictureWidth,
                                       const std::wstring& outputPath) {
  const int width = pictureWidth > 0 ? pictureWidth : kUnknownPictureWidth;
  const double scale = GetWidth_Multiple(width);
  std::wstring items;
  std::vector<int> heights;
  for (const tagScShape& block : blocks) {
    const int left = ScaleCoordinate(block.left, scale), top = ScaleCoordinate(block.top, scale);
    const int right = ScaleCoordinate(block.right, scale), bottom = ScaleCoordinate(block.bottom, scale);
    items += L" " + EncodeBlockText(block.text) + L" " + std::to_wstring(left) + L" " + std::to_wstring(top) +
             L" " + std::to_wstring(right) + L" " + std::to_wstring(bottom);
    heights.push_back(bottom - top);
  }
  // The head is built after the loop because the row height needs the scaled height of every
  // block. Neither line is measured against DocwrightLineLimit here.
  const std::wstring head = L" " + QuotedIfSpaced(outputPath) + L" " + std::to_wstring(width) + L" " +
                            std::to_wstring(GetHeight_Row(heights));
  return {L"TextPB" + head + items, L"TextBJ" + head + items};
}

namespace {

std::wstring JoinArguments(const std::wstring& output, const std::wstring& prefix, int first, int last,
                           const wchar_t* extension) {
  return L" " + QuotedIfSpaced(output) + L" " + QuotedIfSpaced(prefix) + L" " + std::to_wstring(first) + L" " +
         std::to_wstring(last) + L" " + extension;
}

}  // namespace

std::wstring BuildAddWordLine(const std::wstring& base, const std::wstring& prefix, int first, int last) {
  return L"AddWord" + JoinArguments(base, prefix, first, last, L".docx");
}

std::wstring BuildAddWordLayoutLine(const std::wstring& output, const std::wstring& prefix, int first, int last,
                                    int outputType, bool keepLayout) {
  return std::wstring(keepLayout ? L"AddWordPB" : L"AddWordBJ") +
         JoinArguments(output, prefix, first, last, outputType == OUT_DOC ? L".doc" : L".docx");
}

// The password argument can be a path with spaces; its "@" then stands inside the quotes and comes
// back as the first character of the token.
std::wstring BuildPdfOutSaveLine(const std::wstring& source, const std::wstring& target,
                                 const std::wstring& passwordArgument) {
  return L"pdfOutSave " + QuotedIfSpaced(source) + L" " + QuotedIfSpaced(target) + L" " +
         QuotedIfSpaced(passwordArgument);
}

// For example, a  "b c"d e splits into a, an empty token, b cd and e. An opening quote without a
// partner runs to the end of the line.
std::vector<std::wstring> SplitDocwrightLine(const std::wstring& line) {
  std::vector<std::wstring> tokens;
  if (line.empty()) return tokens;
  size_t at = 0;
  while (true) {
    std::wstring token;
    if (at < line.size() && line[at] == L'"') {
      size_t close = line.find(L'"', at + 1);
      if (close == std::wstring::npos) close = line.size();
      token = line.substr(at + 1, close - at - 1);
      at = close + 1;
      // Anything glued to the closing quote belongs to the same token.
      const size_t space = at < line.size() ? line.find(L' ', at) : std::wstring::npos;
      if (at < line.size()) token += line.substr(at, space - at);
      at = space;
    } else {
      const size_t space = line.find(L' ', at);
      token = line.substr(at, space - at);
      at = space;
    }
    tokens.push_back(std::move(token));
    // npos is tested first because adding 1 to it would wrap to 0. One space at the very end adds
    // no empty token.
    if (at == std::wstring::npos || at + 1 >= line.size()) break;
    ++at;
  }
  return tokens;
}
