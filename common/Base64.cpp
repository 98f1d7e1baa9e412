/*
 * Turns bytes into Base64 text and back, with the standard alphabet and = padding. The encoder
 * writes wide characters into the caller's buffer, or just measures. The decoder takes no line
 * breaks or missing padding, and malformed text gives no result instead of a partial one.
 */
#include "common/Base64.h"

namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Returns the character count without the terminator, or -1 for bad arguments or a count that is
// too large. A null out only asks for the count, and the buffer then needs one wchar_t more.
int Base64Encode(const unsigned char* data, int length, wchar_t* out) {
  if (data == nullptr || length < 0) return -1;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  const long long full_length = (static_cast<long long>(length) + 2) / 3 * 4;
  // The count must fit the result, with room for the terminator.
  if (full_length >= 0x7FFFFFFF) return -1;
  const int encoded_length = static_cast<int>(full_length);
  if (out == nullptr) return encoded_length;
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  wchar_t* next = out;
  for (int i = 0; i < length; i += 3) {
    int remaining = length - i;
    unsigned group = static_cast<unsigned>(data[i]) << 16;
    if (remaining > 1) group |= static_cast<unsigned>(data[i + 1]) << 8;
    if (remaining > 2) group |= data[i + 2];
    *next++ = kAlphabet[(group >> 18) & 0x3F];
    *next++ = kAlphabet[(group >> 12) & 0x3F];
    *next++ = remaining > 1 ? kAlphabet[(group >> 6) & 0x3F] : L'=';
    *next++ = remaining > 2 ? kAlphabet[group & 0x3F] : L'=';
  }
  *next = L'\0';
  return encoded_length;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool lastQuad = at + 4 == text.size();
    int padding = 0;
    unsigned int quad = 0;
    for (size_t i = 0; i < 4; ++i) {
      char c = text[at + i];
      // Padding may stand only in the last two places of the last four. "TQ==" has two, so just
      // the top byte, 'M', is kept.
      if (c == '=' && lastQuad && i >= 2) {
        ++padding;
        quad <<= 6;
        continue;
      }
      int sextet = SextetOf(c);
      if (sextet < 0 || padding > 0) return std::nullopt;
      quad = (quad << 6) | static_cast<unsigned int>(sextet);
    }
    bytes.push_back(static_cast<char>((quad >> 16) & 0xFF));
    if (padding < 2) bytes.push_back(static_cast<char>((quad >> 8) & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(quad & 0xFF));
  }
  return bytes;
}
