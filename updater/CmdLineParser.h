// zrupdate's command line: tokens split at blanks outside double quotes, then paired
// into (key, value) options such as -o=zrocr, "-o zrocr" or --o=zrocr.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The parts of text between separators, in order, empty parts included.
std::vector<std::wstring> SplitString(const std::wstring& text, wchar_t separator);

class CmdLineParser {
 public:
  void Parse(const std::wstring& commandLine);
  // The value of the n-th option with that key (leading dashes of key are ignored);
  // empty when there is none.
  std::wstring GetValue(const std::wstring& key, int occurrence = 0) const;
  // How many options carry exactly that key.
  int Count(const std::wstring& key) const;

  const std::vector<std::wstring>& Tokens() const { return tokens_; }
  const std::vector<std::pair<std::wstring, std::wstring>>& Options() const { return options_; }

 private:
  void PairOptions();

  std::wstring commandLine_;
  std::vector<std::wstring> tokens_;
  std::vector<std::pair<std::wstring, std::wstring>> options_;
};
