/*
 * Estimates the height a text needs once wrapped, with the caller supplying the measuring
 * function, and formats the version line.
 */
#include "MessageTextLayout.h"

#include "TextConversion.h"

namespace Talk2Svr {

LineCount CountWrappedLines(const std::wstring& text, const LineCountRule& rule,
                            const std::function<SIZE(const std::wstring&)>& measure) {
  LineCount count;
  count.lines = rule.firstCount;
  std::wstring rest = text;
  // With a closing carriage return in place, find succeeds for every piece and end is never npos.
  // An empty text becomes one empty piece.
  if (rest.empty() || rest.back() != L'\r') rest.push_back(L'\r');
  size_t start = 0;
  while (start < rest.size()) {
    const size_t end = rest.find(L'\r', start);
    const std::wstring piece = rest.substr(start, end - start);
    start = end + 1;
    if (rule.skipLineFeeds && piece == L"\n") continue;
    const SIZE size = measure(piece);
    // Rounds up in integers: a piece 600 wide at wrap width 576 gives (600 + 575) / 576 = 2 lines.
    // An empty piece of width 0 gives 0 and is raised to 1 below.
    const int lines = rule.wrapWidth > 0 ? (size.cx + rule.wrapWidth - 1) / rule.wrapWidth : 1;
    count.lines += lines < 1 ? 1 : lines;
    count.lastHeight = size.cy;
  }
  return count;
}

int CopyRightTextHeight(const LineCount& count) {
  constexpr int kMinimumHeight = 357;
  const int height = count.Height();
  return height >= kMinimumHeight ? height + 10 : kMinimumHeight;
}

std::wstring NewVersionLine(const std::wstring& ver, const std::wstring& hostVersion) {
  if (ver.empty()) return FormatWString(L"最新版本: %ls", hostVersion.c_str());
  const auto part = [&ver](size_t from, size_t length) {
    // substr throws when from lies past the end, so a short ver gives empty parts instead:
    // "202405" reads "2024.05.".
    return from < ver.size() ? ver.substr(from, length) : std::wstring();
  };
  return FormatWString(L"最新版本: %ls.%ls.%ls", part(0, 4).c_str(), part(4, 2).c_str(), part(6, 2).c_str());
}

}  // namespace Talk2Svr
