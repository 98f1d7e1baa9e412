// How Docwright receives its command line. The caller builds one line per
// command ("TextPB path 794 12 aGk= 1 2 3 4 ..."), with a path that holds a space
// wrapped in double quotes. The line arrives in one of two forms, and both give
// the same tokens:
//   - split into an argument vector by the Windows rules (quotes removed),
//     where two spaces in a row, the mark of an empty Base64 item, vanish;
//   - as one argument holding the whole line, where they are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docwright {

// Splits a command line at single spaces; a token that opens with a double
// quote runs to the next double quote, which is dropped. Two spaces in a row
// give an empty token, so an empty item keeps its place.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The tokens of the process's command line, program name left out.
std::vector<std::string> ArgumentsFromProcess(int argc, char** argv);

// A path argument with one pair of surrounding double quotes removed, for
// callers that hand the quoted form through unchanged.
std::string Unquoted(std::string_view argument);

// A whole decimal number, optionally negative, in the int range.
std::optional<int> ParseInt(std::string_view token);

}  // namespace docwright
