#include <filesystem>
#include <fstream>

#include "common/Md5.h"
#include "platform/codepage.h"

std::optional<Md5Digest> FileMd5Digest(const std::filesystem::path& file) {
  // Only an existing plain file opens; a folder or a pipe does not, as on Windows.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  MD5_CTX context;
  char chunk[1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    context.MD5Update(reinterpret_cast<const unsigned char*>(chunk), static_cast<unsigned>(in.gcount()));
    if (!in) break;
  }
  // A read that stopped before the end (an I/O error) is no digest.
  if (in.bad() || !in.eof()) return std::nullopt;
  Md5Digest digest;
  context.MD5Final(digest.data());
  return digest;
}

std::string FileMd5Hex(std::string path) {
  const std::optional<Md5Digest> digest = FileMd5Digest(std::filesystem::path(AnsiToUtf8(path)));
  return digest ? Md5ToHex(digest->data()) : "0";
}
