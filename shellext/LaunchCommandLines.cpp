/*
 * Turns selected paths into the item part of command lines, quoting each one and grouping them so
 * that no line holds more than batchSize items.
 */
#include "LaunchCommandLines.h"

std::wstring QuoteArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: double them there.
    quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(character);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

std::vector<std::wstring> BatchItemArguments(const std::vector<std::wstring>& items, size_t batchSize) {
  std::vector<std::wstring> batches;
  // batchSize must be above zero or start never advances; no items give no batch.
  for (size_t start = 0; start < items.size(); start += batchSize) {
    std::wstring line;
    for (size_t index = start; index < items.size() && index < start + batchSize; ++index)
      line += L" " + QuoteArgument(items[index]);
    batches.push_back(line);
  }
  return batches;
}
