/*
 * Computes MD5 digests, either piecewise through the context or in one call for a string.
 * MD5Update gathers input in a 64-byte buffer and passes full blocks to MD5Transform, which folds
 * them into the four state words. MD5Final pads the message, adds its length and writes the state
 * out, then resets the context so that it can take a new message. Encode and Decode fix the byte
 * order, so the result does not depend on the machine's.
 */
#include "common/Md5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The count must stay between 1 and 31, as a shift by 32 is undefined; kShifts holds 4 to 23.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Shift amounts of each round's four steps.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The sine table of RFC 1321, section 3.4.
constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

MD5_CTX::MD5_CTX() {
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  // The two words form one 64-bit count of message bits, low word first.
  count[0] = count[1] = 0;
  std::memset(buffer, 0, sizeof buffer);
  std::memset(PADDING, 0, sizeof PADDING);
  // The padding is a single 1 bit followed by zeros, hence 0x80 and then zero bytes.
  PADDING[0] = 0x80;
}

void MD5_CTX::MD5Update(const unsigned char* input, unsigned length) {
  // Bits to bytes, modulo 64: the number of bytes already waiting in the buffer.
  unsigned index = (count[0] >> 3) & 0x3F;
  std::uint32_t added_bits = static_cast<std::uint32_t>(length) << 3;
  count[0] += added_bits;
  // A sum smaller than what was added has wrapped, so one is carried into the high word.
  if (count[0] < added_bits) ++count[1];
  // Adds the top three bits of the length, which the shift by 3 above pushed out.
  count[1] += static_cast<std::uint32_t>(length) >> 29;

  unsigned part = 64 - index;
  unsigned i = 0;
  // Fills up the waiting block first, then transforms whole blocks straight from the input without
  // copying them. With 10 bytes waiting and 200 new ones, 54 complete the buffer, two blocks
  // follow, and 18 are left over.
  if (length >= part) {
    std::memcpy(&buffer[index], input, part);
    MD5Transform(state, buffer);
    for (i = part; i + 63 < length; i += 64) MD5Transform(state, &input[i]);
    index = 0;
  }
  // Keeps the rest for the next call. If no block was completed, i is 0 and the whole input is
  // appended.
  std::memcpy(&buffer[index], &input[i], length - i);
}

void MD5_CTX::MD5Final(unsigned char digest[16]) {
  unsigned char bits[8];
  // The length must be saved before padding, because MD5Update counts the padding bytes too.
  Encode(bits, count, 8);
  unsigned index = (count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving 8 for the length, and adds at least one byte. With 3
  // waiting it adds 53; with 56 there is no room left, so it adds 64 and runs into another block.
  unsigned padding_length = index < 56 ? 56 - index : 120 - index;
  MD5Update(PADDING, padding_length);
  MD5Update(bits, 8);
  Encode(digest, state, 16);
  std::memset(state, 0, sizeof state);
  std::memset(count, 0, sizeof count);
  std::memset(buffer, 0, sizeof buffer);
  *this = MD5_CTX();
}

// Mixes one block into the state. The work is done on copies of the four words, which are added to
// the old values at the end.
void MD5_CTX::MD5Transform(std::uint32_t block_state[4], const unsigned char block[64]) {
  std::uint32_t x[16];
  Decode(x, block, 64);
  std::uint32_t a = block_state[0], b = block_state[1], c = block_state[2], d = block_state[3];
  for (int step = 0; step < 64; ++step) {
    int round = step / 16;
    std::uint32_t mixed;
    int word;
    // Each round reads the sixteen words in its own order: round 1 starts at step 16 with word (5
    // * 16 + 1) % 16 = 1, then takes 6 and 11.
    switch (round) {
      case 0: mixed = F(b, c, d); word = step; break;
      case 1: mixed = G(b, c, d); word = (5 * step + 1) % 16; break;
      case 2: mixed = H(b, c, d); word = (3 * step + 5) % 16; break;
      default: mixed = I(b, c, d); word = (7 * step) % 16; break;
    }
    std::uint32_t next = b + RotateLeft(a + mixed + x[word] + kSines[step], kShifts[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  block_state[0] += a;
  block_state[1] += b;
  block_state[2] += c;
  block_state[3] += d;
  std::memset(x, 0, sizeof x);
}

// Writes words low byte first: 0x67452301 becomes 01 23 45 67. The length is in bytes and must be
// a multiple of 4.
void MD5_CTX::Encode(unsigned char* output, const std::uint32_t* input, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4) {
    output[j] = static_cast<unsigned char>(input[i] & 0xFF);
    output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xFF);
    output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xFF);
    output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xFF);
  }
}

// The reverse of Encode, with the same rule for the length.
void MD5_CTX::Decode(std::uint32_t* output, const unsigned char* input, unsigned length) {
  for (unsigned i = 0, j = 0; j < length; ++i, j += 4)
    output[i] = static_cast<std::uint32_t>(input[j]) | (static_cast<std::uint32_t>(input[j + 1]) << 8) |
                (static_cast<std::uint32_t>(input[j + 2]) << 16) | (static_cast<std::uint32_t>(input[j + 3]) << 24);
}

std::string Md5ToHex(const unsigned char digest[16]) {
  std::string hex;
  // Two digits and the terminator that snprintf adds.
  char byte[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(byte, sizeof byte, "%2.2X", digest[i]);
    hex += byte;
  }
  return hex;
}

std::string Md5OfString(std::string text) {
  MD5_CTX context;
  // The update takes a 32-bit count; larger texts go in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  // An empty text skips the loop, and MD5Final then gives the digest of the empty message.
  for (std::size_t offset = 0; offset < text.size(); offset += kPiece) {
    std::size_t piece = std::min(kPiece, text.size() - offset);
    context.MD5Update(reinterpret_cast<const unsigned char*>(text.data()) + offset, static_cast<unsigned>(piece));
  }
  unsigned char digest[16];
  context.MD5Final(digest);
  return Md5ToHex(digest);
}
