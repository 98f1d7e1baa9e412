/*
 * Converts a typed page range into the half-open, 0-based bounds the renderer takes, and picks the
 * suffix of a whole document's result.
 */
#include "recognition/PageRange.h"

#include <cwctype>

#include "recognition/CardRecognition.h"

namespace {

// Leading blanks skipped, the number ends at the first non-digit, no digits 0.
int LeadingNumber(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > 1000000000L) return 1000000000;  // far beyond any page count
  }
  return static_cast<int>(value);
}

}  // namespace

bool ParsePageRange(const std::wstring& range, int& first, int& last) {
  if (range == kAllPages) {
    first = 0;
    last = -1;
    return true;
  }
  // The last dash splits the text, so "-5" has start 0 and means the first five pages.
  const size_t dash = range.rfind(L'-');
  if (dash == std::wstring::npos) return false;
  const int start = LeadingNumber(range.substr(0, dash));
  const int end = LeadingNumber(range.substr(dash + 1));
  first = start == 0 ? 0 : start - 1;
  if (first > end || end <= 0) return false;
  // "3-3" gives first 2 and last 3; "3-2" gives first 2 equal to end 2, so last is raised to 3.
  last = first == end ? end + 1 : end;
  return true;
}

std::wstring WholeDocumentSuffix(int outputType, bool keepLayout) {
  if (outputType == OUT_TXT) return L"_3.txt";
  return keepLayout ? L"_1.docx" : L"_2.docx";
}

