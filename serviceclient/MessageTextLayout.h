// The text arithmetic of the message windows, kept apart from the windows so that it
// can be checked without a display: how many wrapped lines a text needs, and how the
// version line reads.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace Talk2Svr {

// How a text is split into pieces and counted.
struct LineCountRule {
  int wrapWidth = 576;          // width in pixels one line holds
  int firstCount = 1;           // the count a text starts with
  bool skipLineFeeds = false;   // pieces that are exactly "\n" add nothing
};

struct LineCount {
  int lines = 0;
  int lastHeight = 0;  // height of the last piece measured
  int Height() const { return lines * lastHeight; }
};

// Splits the text at each carriage return (a missing final one is assumed, empty
// pieces count) and adds, for each piece, its measured width divided by the wrap width,
// rounded up, at least 1.
LineCount CountWrappedLines(const std::wstring& text, const LineCountRule& rule,
                            const std::function<SIZE(const std::wstring&)>& measure);

// The fixed height of the copyright text: at least 357, else the measured one plus 10.
int CopyRightTextHeight(const LineCount& count);

// "最新版本: 2024.05.17" from a "ver" of eight digits; the host's version when "ver" is empty.
std::wstring NewVersionLine(const std::wstring& ver, const std::wstring& hostVersion);

}  // namespace Talk2Svr
