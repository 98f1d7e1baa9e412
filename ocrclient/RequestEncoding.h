// How a picture travels in a request: its bytes as Base64, form-encoded, and the lower-case
// MD5 texts the signatures are made of.
#pragma once

#include <optional>
#include <string>

namespace scribon {

// Standard Base64 of the bytes ("" for no bytes or more than the encoder takes).
std::string Base64Text(const std::string& bytes);

// The Base64 text of the whole file, "" when it cannot be read or is empty. The bytes
// read come back in `bytes` when asked for, so that a signature is made over exactly
// what is sent.
std::string FileToBase64(const wchar_t* path, std::string* bytes = nullptr);

// Form encoding: letters, digits and "-_.~" stay, a space becomes "+", every other byte
// "%XX" with upper-case digits.
void UrlEncode(const std::string& text, std::string& out);
std::string UrlEncode(const std::string& text);

// 32 lower-case hexadecimal digits of the MD5 of the bytes.
std::string LowerMd5(const std::string& bytes);

}  // namespace scribon
