#include <filesystem>
#include <fstream>

#include "common/Md5.h"
#include "platform/codepage.h"

std::string FileMd5Hex(std::string path) {
  const std::filesystem::path file(AnsiToUtf8(path));
  // Only an existing plain file opens; a folder does not, as on Windows.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return "0";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "0";
  MD5_CTX context;
  char chunk[1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    context.MD5Update(reinterpret_cast<const unsigned char*>(chunk), static_cast<unsigned>(in.gcount()));
  unsigned char digest[16];
  context.MD5Final(digest);
  return Md5ToHex(digest);
}
