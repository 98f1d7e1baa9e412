// How the files made from one document's pages are named: the renderer's pictures,
// the recognised pages' texts and Docwright's page documents all meet at these names.
#pragma once

#include <string>

// The page number with at least three digits ("007", "042", "1234").
inline std::string PageNumberDigits(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

// prefix + the page number's digits + extension ("p_007.txt").
inline std::wstring PageFileName(const std::wstring& prefix, int number, const std::wstring& extension) {
  const std::string digits = PageNumberDigits(number);
  return prefix + std::wstring(digits.begin(), digits.end()) + extension;
}

// The same for a UTF-8 path.
inline std::string PageFileName(const std::string& prefix, int number, const std::string& extension) {
  return prefix + PageNumberDigits(number) + extension;
}
