#include "Arguments.h"

#include <charconv>

namespace docwright {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::vector<std::string> tokens;
  if (line.empty()) return tokens;
  size_t at = 0;
  while (true) {
    std::string token;
    if (at < line.size() && line[at] == '"') {
      size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) close = line.size();
      token.assign(line.substr(at + 1, close - at - 1));
      at = close + 1;
      // Anything glued to the closing quote belongs to the same token.
      size_t space = line.find(' ', at < line.size() ? at : line.size());
      if (at < line.size()) token.append(line.substr(at, space - at));
      at = space;
    } else {
      size_t space = line.find(' ', at);
      token.assign(line.substr(at, space - at));
      at = space;
    }
    tokens.push_back(std::move(token));
    if (at == std::string_view::npos || at >= line.size()) break;
    ++at;  // the separating space
    if (at == line.size()) break;  // a trailing space ends the line
  }
  return tokens;
}

std::vector<std::string> ArgumentsFromProcess(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).find(' ') != std::string_view::npos) {
    std::vector<std::string> tokens = SplitCommandLine(argv[1]);
    // The command word holds no space, so a single argument whose first token
    // does is not a whole line.
    if (!tokens.empty() && tokens.front().find(' ') == std::string::npos) return tokens;
  }
  std::vector<std::string> tokens;
  for (int i = 1; i < argc; ++i) tokens.emplace_back(argv[i]);
  return tokens;
}

std::string Unquoted(std::string_view argument) {
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
    argument.remove_prefix(1);
    argument.remove_suffix(1);
  }
  return std::string(argument);
}

std::optional<int> ParseInt(std::string_view token) {
  if (token.empty()) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace docwright
