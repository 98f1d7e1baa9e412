// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) into wide text.
#pragma once

// Returns -1 for null data or a negative length; otherwise the number of
// characters of the encoding, ((length + 2) / 3) * 4. With `out` given, writes
// the encoding and a terminating zero (`out` holds that number plus one);
// with null `out` only counts.
int Base64Encode(const unsigned char* data, int length, wchar_t* out);
