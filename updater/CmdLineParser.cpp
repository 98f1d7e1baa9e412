/*
 * Cuts a command line into tokens and then, in a second pass, joins them into key and value pairs.
 * Parse replaces all earlier results, and PairOptions relies on its tokens never being empty. The
 * pairs keep their order and duplicates, which lets GetValue pick the n-th one of a key.
 */
#include "CmdLineParser.h"

namespace {

// "key=value" gives both; anything else (no "=", or more than one) gives nothing.
bool SplitKeyValue(const std::wstring& text, std::wstring& key, std::wstring& value) {
  std::vector<std::wstring> parts = SplitString(text, L'=');
  if (parts.size() != 2) return false;
  key = parts[0];
  value = parts[1];
  return true;
}

// Text made only of dashes comes back unchanged, so "--" becomes a key of its own.
std::wstring StripLeadingDashes(const std::wstring& text) {
  std::size_t start = text.find_first_not_of(L'-');
  return start == std::wstring::npos ? text : text.substr(start);
}

}  // namespace

// Yields at least one part: empty text gives one empty part, and "a=" gives "a" and "".
std::vector<std::wstring> SplitString(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
    if (end == std::wstring::npos) return parts;
    begin = end + 1;
  }
}

void CmdLineParser::Parse(const std::wstring& commandLine) {
  commandLine_ = commandLine;
  tokens_.clear();
  std::wstring token;
  bool inQuotes = false;
  for (wchar_t c : commandLine) {
    if (c == L'"') {
      // Quotes are dropped and may open inside a token: -o="a b" becomes the token -o=a b. An
      // unclosed quote runs to the end.
      inQuotes = !inQuotes;
    } else if ((c == L' ' || c == L'\t') && !inQuotes) {
      if (!token.empty()) tokens_.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens_.push_back(token);
  PairOptions();
}

void CmdLineParser::PairOptions() {
  options_.clear();
  std::pair<std::wstring, std::wstring> pending;
  auto flush = [&] {
    if (!pending.first.empty() || !pending.second.empty()) options_.push_back(pending);
    pending = {};
  };
  for (const std::wstring& token : tokens_) {
    if (token[0] == L'-') {
      flush();
      std::wstring stripped = StripLeadingDashes(token);
      if (!SplitKeyValue(stripped, pending.first, pending.second)) pending = {stripped, L""};
      // A key without a value waits for the next token to bring one.
      if (!pending.second.empty()) flush();
    } else {
      // With "-o zrocr extra", "-o" waits, "zrocr" completes (o, zrocr), and "extra" becomes a
      // pair with an empty key. After a waiting key a token is taken whole, so "-o a=b" gives (o,
      // a=b).
      if (pending.first.empty() && pending.second.empty()) {
        if (!SplitKeyValue(token, pending.first, pending.second)) pending = {L"", token};
      } else if (!pending.first.empty()) {
        pending.second = token;
      }
      flush();
    }
  }
  flush();
}

std::wstring CmdLineParser::GetValue(const std::wstring& key, int occurrence) const {
  std::size_t start = key.find_first_not_of(L'-');
  if (start == std::wstring::npos) return L"";
  const std::wstring wanted = key.substr(start);
  // The countdown moves only on matching keys, so occurrence 0 is the first match.
  for (const auto& [optionKey, value] : options_)
    if (optionKey == wanted && occurrence-- == 0) return value;
  return L"";
}

// Unlike GetValue this strips no dashes: pass "o", not "-o".
int CmdLineParser::Count(const std::wstring& key) const {
  if (key.empty()) return 0;
  int count = 0;
  for (const auto& option : options_) count += option.first == key;
  return count;
}
