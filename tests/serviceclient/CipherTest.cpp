// The statistics cipher: AES against the published example vectors, and the padding
// that decides how many blocks a text becomes.
#include <gtest/gtest.h>

#include <string>

#include "AesCodec.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    // The high half comes first, so 0x69 becomes "69"; unsigned bytes keep both indexes within 0
    // to 15.
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// The mode selects the key length: 0, 1 and 2 match the standard's 128, 192 and 256 bit examples.
struct ExampleVector {
  int mode;
  const char* cipher;
};

// FIPS-197 appendix C: key 00 01 02 ..., plain block 00 11 22 ... ff.
TEST(CipherTest, EncryptsTheStandardsExampleBlocks) {
  const ExampleVector vectors[] = {
      {0, "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {1, "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {2, "8ea2b7ca516745bfeafc49904b496089"},
  };
  // One array serves all three modes, since each shorter example key is the beginning of the
  // 32-byte one.
  char key[32];
  char plain[16];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<char>(i);
  for (int i = 0; i < 16; ++i) plain[i] = static_cast<char>(i * 0x11);
  for (const auto& vector : vectors) {
    const Talk2Svr::CAesCodec codec(vector.mode, key);
    unsigned char out[16] = {};
    ASSERT_TRUE(codec.EncryptBlocks(plain, 16, out));
    EXPECT_EQ(Hex(out, 16), vector.cipher) << "mode " << vector.mode;
  }
}

// Equal plain blocks must give equal cipher blocks, which chaining would prevent. A length of 5 is
// no whole block, so the call must return false and leave the zeroed output as it was.
TEST(CipherTest, EachBlockIsEncryptedOnItsOwnAndShortInputIsRefused) {
  char key[16] = {};
  const Talk2Svr::CAesCodec codec(0, key);
  const std::string twoEqualBlocks(32, 'a');
  unsigned char out[32] = {};
  ASSERT_TRUE(codec.EncryptBlocks(twoEqualBlocks.data(), 32, out));
  EXPECT_EQ(Hex(out, 16), Hex(out + 16, 16));

  unsigned char untouched[16] = {};
  EXPECT_FALSE(codec.EncryptBlocks("short", 5, untouched));
  EXPECT_EQ(Hex(untouched, 16), std::string(32, '0'));
}

TEST(CipherTest, PaddingAlwaysAddsOneToSixteenBytesOfItsLength) {
  struct Case {
    size_t length;
    size_t padded;
    size_t base64;
  };
  // A full block gains another whole one: 16 bytes pad to 32, and base64 turns each started group
  // of 3 bytes into 4 characters, so 32 bytes give 11 groups, or 44.
  const Case cases[] = {{0, 16, 24}, {1, 16, 24}, {15, 16, 24}, {16, 32, 44}, {17, 32, 44}, {31, 32, 44}, {32, 48, 64}};
  for (const auto& c : cases) {
    const std::string padded = Talk2Svr::PadToBlockSize(std::string(c.length, 'x'));
    ASSERT_EQ(padded.size(), c.padded) << c.length;
    // Every added byte holds the number of bytes added: length 15 gets a single 1, length 16 gets
    // sixteen bytes of 16.
    const char value = static_cast<char>(c.padded - c.length);
    EXPECT_EQ(padded.substr(c.length), std::string(c.padded - c.length, value)) << c.length;
    EXPECT_EQ(Talk2Svr::AesEncryptText("Hx3RkP8wZq2LbN6t", std::string(c.length, 'x')).size(), c.base64) << c.length;
  }
}

TEST(CipherTest, TextIsPaddedEncryptedAndEncodedAsTheStandardToolDoes) {
  // openssl enc -aes-128-ecb -K <hex of the key> -base64, fed "hello" and an empty text.
  EXPECT_EQ(Talk2Svr::AesEncryptText("Hx3RkP8wZq2LbN6t", "hello"), "BdlRANWcCgIh1RATgyDucw==");
  // An empty text still encrypts one block made only of padding.
  EXPECT_EQ(Talk2Svr::AesEncryptText("Hx3RkP8wZq2LbN6t", ""), "y5CqpTGi7Nngvb48qYhRAg==");
  // Only the first 16 characters of the key count, so the longer key gives the same result as
  // above; a key with fewer gives an empty string.
  EXPECT_EQ(Talk2Svr::AesEncryptText("Hx3RkP8wZq2LbN6t and more", "hello"), "BdlRANWcCgIh1RATgyDucw==");
  EXPECT_EQ(Talk2Svr::AesEncryptText("too short", "hello"), "");
}

}  // namespace
