/*
 * Turns text into AES-encrypted Base64. The constructor expands the key once into a flat run of
 * round keys, and encryption afterwards only reads them, one 16-byte block after another.
 * AesEncryptText drives the whole path: it checks the key length, pads the text, encrypts into a
 * buffer of equal size and encodes the result. The round steps change one state array in place and
 * rely on its column-by-column layout.
 */
#include "AesCodec.h"

#include <cstring>

#include "common/Base64.h"

namespace Talk2Svr {
namespace {

// Indexed directly by a byte, so its 256 entries cover every possible input without a range check.
// The key expansion and SubBytes share it.
constexpr std::uint8_t kSBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Multiplication by x in GF(2^8) with the AES reduction polynomial.
constexpr std::uint8_t Times2(std::uint8_t value) {
  // The shift is done in int: 0x80 becomes 0x100, the XOR makes it 0x11b, and the cast drops the
  // ninth bit to leave 0x1b.
  return static_cast<std::uint8_t>((value << 1) ^ ((value & 0x80) ? 0x1b : 0x00));
}

// The state is kept as the 16 input bytes in order: byte i is row i % 4, column i / 4.
using State = std::uint8_t[16];

void AddRoundKey(State state, const std::uint8_t* roundKey) {
  for (int i = 0; i < 16; ++i) state[i] ^= roundKey[i];
}

void SubBytes(State state) {
  for (int i = 0; i < 16; ++i) state[i] = kSBox[state[i]];
}

// Moves row r left by r columns, wrapping around: byte 13 (row 1, column 3) comes from byte 1 (row
// 1, column 0). The separate buffer keeps source bytes from being overwritten before they are
// read.
void ShiftRows(State state) {
  std::uint8_t shifted[16];
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) shifted[column * 4 + row] = state[((column + row) % 4) * 4 + row];
  std::memcpy(state, shifted, 16);
}

void MixColumns(State state) {
  for (int column = 0; column < 4; ++column) {
    std::uint8_t* c = state + column * 4;
    // Copies are needed because c[0] is replaced while the later lines still use the old a0.
    const std::uint8_t a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
    // XORing a byte with the sum of all four cancels it, so c[0] works out as 2*a0 ^ 3*a1 ^ a2 ^
    // a3 with a single doubling per output byte.
    const std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
    c[0] = a0 ^ all ^ Times2(a0 ^ a1);
    c[1] = a1 ^ all ^ Times2(a1 ^ a2);
    c[2] = a2 ^ all ^ Times2(a2 ^ a3);
    c[3] = a3 ^ all ^ Times2(a3 ^ a0);
  }
}

}  // namespace

CAesCodec::CAesCodec(int mode, const char* key) {
  // Key words of 4, 6 or 8 give 10, 12 or 14 rounds, and one extra round key for the step before
  // round 1. AES-128 thus needs 44 words, or 176 bytes.
  const int keyWords = mode == 0 ? 4 : mode == 1 ? 6 : 8;
  rounds_ = keyWords + 6;
  const int totalWords = 4 * (rounds_ + 1);
  roundKeys_.assign(static_cast<size_t>(totalWords) * 4, 0);
  std::memcpy(roundKeys_.data(), key, static_cast<size_t>(keyWords) * 4);

  std::uint8_t roundConstant = 0x01;
  // Each new word is built from the one before it and the one keyWords back, so the words must be
  // made in ascending order.
  for (int word = keyWords; word < totalWords; ++word) {
    std::uint8_t temp[4];
    std::memcpy(temp, &roundKeys_[static_cast<size_t>(word - 1) * 4], 4);
    if (word % keyWords == 0) {
      // temp[0] is overwritten first, yet its old value is still needed for temp[3] to complete
      // the rotation.
      const std::uint8_t first = temp[0];
      temp[0] = static_cast<std::uint8_t>(kSBox[temp[1]] ^ roundConstant);
      temp[1] = kSBox[temp[2]];
      temp[2] = kSBox[temp[3]];
      temp[3] = kSBox[first];
      // The constant doubles after each use: 0x01, 0x02 and so on up to 0x80, then 0x1b and 0x36
      // for the ninth and tenth.
      roundConstant = Times2(roundConstant);
    } else if (keyWords > 6 && word % keyWords == 4) {
      // Reached only with 8-word keys, halfway through each group (words 12, 20, 28), with
      // substitution but neither rotation nor constant.
      for (auto& byte : temp) byte = kSBox[byte];
    }
    for (int i = 0; i < 4; ++i)
      roundKeys_[static_cast<size_t>(word) * 4 + i] = roundKeys_[static_cast<size_t>(word - keyWords) * 4 + i] ^ temp[i];
  }
}

void CAesCodec::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  State state;
  // Working on a copy lets in and out be the same buffer.
  std::memcpy(state, in, 16);
  AddRoundKey(state, roundKeys_.data());
  for (int round = 1; round < rounds_; ++round) {
    SubBytes(state);
    ShiftRows(state);
    MixColumns(state);
    AddRoundKey(state, roundKeys_.data() + round * 16);
  }
  // The last round leaves out MixColumns, as AES prescribes, so it cannot be folded into the loop.
  SubBytes(state);
  ShiftRows(state);
  AddRoundKey(state, roundKeys_.data() + rounds_ * 16);
  std::memcpy(out, state, 16);
}

bool CAesCodec::EncryptBlocks(const char* input, int length, unsigned char* output) const {
  if (input == nullptr || output == nullptr || length < 16) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input);
  for (int offset = 0; offset + 16 <= length; offset += 16) EncryptBlock(bytes + offset, output + offset);
  return true;
}

std::string PadToBlockSize(const std::string& text) {
  // Five characters get 11 bytes of value 11; a text of exactly 16 gets a whole extra block of
  // value 16. The last byte therefore tells the receiver how much to strip.
  const size_t padding = 16 - text.size() % 16;
  return text + std::string(padding, static_cast<char>(padding));
}

std::string AesEncryptText(std::string key, std::string text) {
  // Must come before the codec is built, because its constructor reads 16 key bytes without
  // knowing the length.
  if (key.size() < 16) return {};
  const CAesCodec codec(0, key.data());
  const std::string padded = PadToBlockSize(text);
  std::vector<unsigned char> cipher(padded.size(), 0);
  if (!codec.EncryptBlocks(padded.data(), static_cast<int>(padded.size()), cipher.data())) return {};

  // The first call, without an output buffer, only asks for the length; the second fills the
  // buffer sized from it.
  const int encodedLength = Base64Encode(cipher.data(), static_cast<int>(cipher.size()), nullptr);
  if (encodedLength <= 0) return {};
  std::wstring wide(static_cast<size_t>(encodedLength) + 1, L'\0');
  Base64Encode(cipher.data(), static_cast<int>(cipher.size()), wide.data());
  // The Base64 alphabet is ASCII, so each wide character narrows to itself.
  return std::string(wide.begin(), wide.begin() + encodedLength);
}

}  // namespace Talk2Svr
