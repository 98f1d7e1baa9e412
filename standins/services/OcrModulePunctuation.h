// Marks as Chinese print sets them. The models read full-width colons, semicolons, question
// and exclamation marks and brackets as their half-width forms (they know no others), and
// the degree Celsius sign as a degree sign and a C.
#pragma once

#include <string>

namespace services {

// The line (UTF-8) with half-width marks that belong to Chinese text made full-width, and
// "°C" or "°F" after a number made one sign, in lines that hold Han characters. A mark
// belongs to Chinese text when it follows a Han character, when brackets hold one, or
// when the line is mostly Han and the mark ends an alphanumeric run rather than sitting
// inside one (3.14, 12:30, 1,280, README.md stay as they are). Lines without Han come back
// unchanged.
std::string ChineseMarks(const std::string& line);

}  // namespace services
