// Levenshtein distance over characters of any width: how many characters must be replaced,
// added or dropped to turn one text into the other. For short texts (labels, lines).
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

template <typename Char>
size_t EditDistance(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(previous, current);
  }
  return previous[b.size()];
}
