// The block cipher that protects the usage statistics on their way to the service:
// AES in ECB mode, implemented here so that the library carries no cryptographic
// dependency, plus the text routine that pads, encrypts and Base64-encodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Talk2Svr {

class CAesCodec {
 public:
  // Mode 0 is AES-128, 1 is AES-192, anything else AES-256. The key must hold at least
  // as many bytes as the chosen key size; only that many are used.
  CAesCodec(int mode, const char* key);

  // Encrypts each 16-byte block on its own (no chaining). False, and nothing written,
  // when fewer than 16 bytes are given; a trailing partial block is left untouched.
  bool EncryptBlocks(const char* input, int length, unsigned char* output) const;

  int Rounds() const { return rounds_; }

 private:
  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

  int rounds_ = 10;
  std::vector<std::uint8_t> roundKeys_;  // (rounds + 1) x 16 bytes
};

// PKCS#7 padding to the next multiple of 16: always 1 to 16 bytes are added.
std::string PadToBlockSize(const std::string& text);

// The text padded, encrypted with AES-128 under the first 16 bytes of the key, and
// Base64-encoded. Empty when the key is shorter than 16 bytes.
std::string AesEncryptText(std::string key, std::string text);

}  // namespace Talk2Svr
