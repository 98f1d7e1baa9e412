// Base64 (RFC 4648 alphabet, "=" padding, no line breaks): encoding into wide text,
// and the strict decoding the stand-ins read pictures and block texts with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Returns -1 for null data or a negative length; otherwise the number of
// characters of the encoding, ((length + 2) / 3) * 4. With `out` given, writes
// the encoding and a terminating zero (`out` holds that number plus one);
// with null `out` only counts.
int Base64Encode(const unsigned char* data, int length, wchar_t* out);

// The decoded bytes, or nothing when the text is not well-formed Base64 (a length
// that is no multiple of four, a letter outside the alphabet, padding before the end).
std::optional<std::string> DecodeBase64(std::string_view text);
