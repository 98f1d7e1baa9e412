/*
 * Hashes a file piece by piece and compares the hexadecimal result with a published digest. Each
 * failure on the way returns an empty string, which VerifyPackageDigest counts as a mismatch.
 */
#include "PackageDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

#include "platform/codepage.h"

std::string Sha256OfFile(const std::wstring& path) {
  std::ifstream file(WideToUtf8(path), std::ios::binary);
  if (!file) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  char buffer[1 << 16];
  // The last, short read sets the fail state but still delivers bytes, hence the test of gcount. A
  // file of 70000 bytes is hashed as 65536 and then 4464.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    if (EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(file.gcount())) != 1) return {};
  }
  if (file.bad()) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

bool VerifyPackageDigest(const std::wstring& path, const std::string& expectedSha256) {
  if (expectedSha256.size() != 64) return false;
  std::string expected = expectedSha256;
  // Sha256OfFile writes lower case, so a digest published in upper case has to be lowered to
  // match.
  std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string actual = Sha256OfFile(path);
  return !actual.empty() && actual == expected;
}
