/*
 * Checks MD5 against published digests, through the one-call string function, the incremental
 * context and the file function. The incremental path feeds bytes with MD5Update and ends with
 * MD5Final, whose 16 bytes become upper-case hex. How the input is cut into updates must not
 * affect the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Md5.h"
#include "TempFolder.h"

namespace {

// The digest of no bytes at all, expected from a context that has just been finished and from an
// empty file.
const std::string kEmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";

// RFC 1321, appendix A.5.
const struct {
  const char* input;
  const char* digest;
} kSuite[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

// Takes the context by reference because MD5Final also resets it, and the caller may go on to use
// it for a new message.
std::string Digest(MD5_CTX& context) {
  unsigned char digest[16];
  context.MD5Final(digest);
  return Md5ToHex(digest);
}

}  // namespace

TEST(Md5, ReferenceSuiteInOneGoAndInPieces) {
  for (const auto& entry : kSuite) {
    const std::string input = entry.input;
    EXPECT_EQ(Md5OfString(input), entry.digest) << '"' << input << '"';
    // Pieces that straddle the 64-byte block and the 56-byte padding limit.
    for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u}) {
      MD5_CTX context;
      // The 80-character row in pieces of 63 makes updates of 63 and 17 bytes, the second crossing
      // the block boundary. Empty input makes no update at all, so the final step must work on an
      // untouched context.
      for (size_t offset = 0; offset < input.size(); offset += piece) {
        std::string part = input.substr(offset, piece);
        context.MD5Update(reinterpret_cast<const unsigned char*>(part.data()), static_cast<unsigned>(part.size()));
      }
      EXPECT_EQ(Digest(context), entry.digest) << '"' << input << "\" in pieces of " << piece;
    }
  }
}

TEST(Md5, FinalStartsTheObjectOver) {
  MD5_CTX context;
  context.MD5Update(reinterpret_cast<const unsigned char*>("abc"), 3);
  EXPECT_EQ(Digest(context), "900150983CD24FB0D6963F7D28E17F72");
  // Nothing was added since the last digest, so a context that kept "abc" or its length would fail
  // here.
  EXPECT_EQ(Digest(context), kEmptyDigest);
  context.MD5Update(reinterpret_cast<const unsigned char*>("a"), 1);
  EXPECT_EQ(Digest(context), "0CC175B9C0F1B6A831C399E269772661");
  // The padding must still begin with its single set bit, and the state must be back at MD5's
  // starting value.
  EXPECT_EQ(context.PADDING[0], 0x80);
  EXPECT_EQ(context.state[0], 0x67452301u);
}

TEST(Md5, StringDigestCoversEmbeddedZeros) {
  // The length is explicit, so all three bytes count. Stopping at the zero would give the digest
  // of "a", which the next line rules out.
  EXPECT_EQ(Md5OfString(std::string("a\0b", 3)), "70350F6027BCE3713F6B76473084309B");
  EXPECT_NE(Md5OfString(std::string("a\0b", 3)), Md5OfString("a"));
}

TEST(Md5, MillionCharactersThroughManyUpdates) {
  MD5_CTX context;
  // A chunk of 1000 bytes is 15 blocks and 40 bytes over, so the context must carry a changing
  // remainder from one update to the next.
  const std::string chunk(1000, 'a');
  for (int i = 0; i < 1000; ++i)
    context.MD5Update(reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<unsigned>(chunk.size()));
  EXPECT_EQ(Digest(context), "7707D6AE4E027C70EEA2A935C2296F21");
}

// A file that cannot be read gives the text "0" in place of a digest, and so does a folder.
TEST(FileMd5, DigestOfTheFileOrZero) {
  TempFolder folder;
  const std::string content = [] {
    std::string bytes;
    // As 31 is odd, each run of 256 steps yields every byte value once, so zeros and bytes above
    // 127 are covered too.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 31);
    return bytes;
  }();
  // Opening the stream is enough to create the file, which stays empty.
  std::ofstream(folder.path() + "/empty.bin", std::ios::binary);
  std::ofstream(folder.path() + "/data.bin", std::ios::binary) << content;
  // "图" in UTF-8 on disk, handed over in GBK.
  std::ofstream(folder.path() + "/\xE5\x9B\xBE.bin", std::ios::binary) << "abc";

  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {folder.path() + "/empty.bin", kEmptyDigest},
      {folder.path() + "/data.bin", Md5OfString(content)},  // several 1024-byte reads and a short one
      {folder.path() + "/\xCD\xBC.bin", "900150983CD24FB0D6963F7D28E17F72"},
      {folder.path() + "/missing.bin", "0"},
      {folder.path(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileMd5Hex(c.path), c.expected) << c.path;
}
