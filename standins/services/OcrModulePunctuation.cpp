#include "OcrModulePunctuation.h"

#include "platform/codepage.h"

#include <optional>
#include <string_view>
#include <utility>

namespace services {
namespace {

// Half-width marks and the full-width forms Chinese text uses.
constexpr std::pair<wchar_t, wchar_t> kFullWidth[] = {
    {L',', L'，'}, {L'.', L'。'}, {L':', L'：'}, {L';', L'；'}, {L'?', L'？'},
    {L'!', L'！'}, {L'(', L'（'}, {L')', L'）'},
};
// A number's degree sign and scale letter, and the one sign Chinese print sets for both.
constexpr std::pair<wchar_t, wchar_t> kDegreeSigns[] = {{L'C', L'℃'}, {L'F', L'℉'}};

bool IsHan(wchar_t c) {
  return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0xf900 && c <= 0xfaff);
}

// Han characters and the marks of Chinese text: what a mark set after them belongs to.
bool IsChineseText(wchar_t c) { return IsHan(c) || (c >= 0x3000 && c <= 0x303f) || (c >= 0xff00 && c <= 0xffef); }

bool IsAsciiAlphanumeric(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

std::optional<wchar_t> FullWidthOf(wchar_t c) {
  for (auto [half, full] : kFullWidth)
    if (c == half) return full;
  return std::nullopt;
}

bool IsFullWidthMark(wchar_t c) {
  for (auto [half, full] : kFullWidth)
    if (c == full) return true;
  return false;
}

// The nearest character before (step -1) or after (step 1) position at that is no space.
std::optional<wchar_t> Neighbour(const std::wstring& line, size_t at, int step) {
  for (size_t i = at + step; i < line.size(); i += step)
    if (line[i] != L' ') return line[i];
  return std::nullopt;
}

bool Touches(const std::wstring& line, size_t at, int step) {
  size_t i = at + step;
  return i < line.size() && line[i] != L' ';
}

// The closing bracket that pairs with the opening one at open, or npos.
size_t ClosingBracket(const std::wstring& line, size_t open) {
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == L'(') ++depth;
    else if (line[i] == L')' && --depth == 0) return i;
  }
  return std::wstring::npos;
}

bool HoldsHan(std::wstring_view text) {
  for (wchar_t c : text)
    if (IsHan(c)) return true;
  return false;
}

// Brackets take the width of what they hold: 《手册》（第 3 版）, but 2.1 (beta).
void WidenBrackets(std::wstring& line) {
  for (size_t open = 0; open < line.size(); ++open) {
    if (line[open] != L'(') continue;
    size_t close = ClosingBracket(line, open);
    if (close != std::wstring::npos) {
      if (HoldsHan(std::wstring_view(line).substr(open + 1, close - open - 1))) {
        line[open] = L'（';
        line[close] = L'）';
      }
    } else if (auto next = Neighbour(line, open, 1); next && IsHan(*next)) {
      line[open] = L'（';
    }
  }
  for (size_t close = 0; close < line.size(); ++close) {
    if (line[close] != L')') continue;
    auto before = Neighbour(line, close, -1);
    bool paired = false;
    for (size_t open = 0; open < close && !paired; ++open) paired = line[open] == L'(' && ClosingBracket(line, open) == close;
    if (!paired && before && IsHan(*before)) line[close] = L'）';
  }
}

void WidenStops(std::wstring& line, bool mostlyHan) {
  for (size_t i = 0; i < line.size(); ++i) {
    wchar_t mark = line[i];
    auto full = FullWidthOf(mark);
    if (!full || mark == L'(' || mark == L')') continue;
    // An ellipsis typed as full stops is left alone.
    if (mark == L'.' && ((i > 0 && line[i - 1] == L'.') || (i + 1 < line.size() && line[i + 1] == L'.'))) continue;
    auto before = Neighbour(line, i, -1);
    if (!before) continue;
    bool afterChinese = IsChineseText(*before);
    // Inside a run such as 3.14, 12:30, 1,280 or README.md the mark is part of the run.
    bool insideRun = Touches(line, i, -1) && Touches(line, i, 1) && IsAsciiAlphanumeric(line[i - 1]) &&
                     IsAsciiAlphanumeric(line[i + 1]);
    bool endsRun = mostlyHan && !insideRun && (IsAsciiAlphanumeric(*before) || *before == L'%' || *before == L')');
    if (afterChinese || endsRun) line[i] = *full;
  }
}

void JoinDegreeSigns(std::wstring& line) {
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] != L'°') continue;
    auto before = Neighbour(line, i, -1);
    if (!before || *before < L'0' || *before > L'9') continue;
    for (auto [scale, sign] : kDegreeSigns) {
      if (line[i + 1] == scale && (i + 2 == line.size() || !IsAsciiAlphanumeric(line[i + 2]))) {
        line.replace(i, 2, 1, sign);
        break;
      }
    }
  }
}

// A full-width mark holds its own space, so the spaces the engine put beside it go.
std::wstring WithoutSpacesBesideMarks(const std::wstring& line) {
  std::wstring joined;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == L' ') {
      auto after = Neighbour(line, i, 1);
      if ((!joined.empty() && IsFullWidthMark(joined.back())) || (after && IsFullWidthMark(*after))) continue;
    }
    joined += line[i];
  }
  return joined;
}

}  // namespace

std::string ChineseMarks(const std::string& text) {
  std::wstring line = Utf8ToWide(text);
  int han = 0, latin = 0;
  for (wchar_t c : line) {
    if (IsHan(c)) ++han;
    else if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) ++latin;
  }
  if (han == 0) return text;
  WidenBrackets(line);
  WidenStops(line, han > latin);
  JoinDegreeSigns(line);
  return WideToUtf8(WithoutSpacesBesideMarks(line));
}

}  // namespace services
