/*
 * Converts CP936 text to UTF-8 with iconv, and gives up at the first bytes that form no character.
 */
#include "AnsiText.h"

#include <iconv.h>

#include <cerrno>

namespace webreq {

std::optional<std::string> AnsiToUtf8(const std::string& ansi) {
  iconv_t converter = iconv_open("UTF-8", "CP936");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string utf8;
  char* in = const_cast<char*>(ansi.data());
  size_t in_left = ansi.size();
  char chunk[256];
  bool valid = true;
  while (in_left > 0) {
    char* out = chunk;
    size_t out_left = sizeof chunk;
    size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    utf8.append(chunk, out - chunk);
    // E2BIG only means chunk is full: iconv has advanced in and in_left, so the next round carries
    // on.
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      valid = false;
      break;
    }
  }
  iconv_close(converter);
  if (!valid) return std::nullopt;
  return utf8;
}

}  // namespace webreq
