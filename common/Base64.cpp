#include "common/Base64.h"

int Base64Encode(const unsigned char* data, int length, wchar_t* out) {
  if (data == nullptr || length < 0) return -1;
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
