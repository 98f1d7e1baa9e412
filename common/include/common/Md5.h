// The MD5 digest (RFC 1321) and its hexadecimal text forms, used to sign
// service requests and to name files by their content.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class MD5_CTX {
 public:
  MD5_CTX();
  virtual ~MD5_CTX() = default;

  void MD5Update(const unsigned char* input, unsigned length);
  // Writes the digest, then starts over as a fresh object.
  void MD5Final(unsigned char digest[16]);

  std::uint32_t state[4];
  std::uint32_t count[2];  // bits hashed so far, low word first
  unsigned char buffer[64];
  unsigned char PADDING[64];

 private:
  void MD5Transform(std::uint32_t block_state[4], const unsigned char block[64]);
  void Encode(unsigned char* output, const std::uint32_t* input, unsigned length);
  void Decode(std::uint32_t* output, const unsigned char* input, unsigned length);
};

using Md5Digest = std::array<unsigned char, 16>;

// 32 upper-case hexadecimal digits, first byte first.
std::string Md5ToHex(const unsigned char digest[16]);
// The digest of every byte of the text, embedded zeros included.
std::string Md5OfString(std::string text);
// The digest of a file's bytes; nothing when it is not a plain file or cannot be
// read to its end.
std::optional<Md5Digest> FileMd5Digest(const std::filesystem::path& file);
// The same as hexadecimal text, or "0" when there is none. The path is in the
// ANSI code page.
std::string FileMd5Hex(std::string path);
