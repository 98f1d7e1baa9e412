#include "RequestEncoding.h"

#include "CommonUtilities.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace scribon {

namespace {

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  // C streams report a folder or a failing read as an error, where iostreams would throw.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(WideToUtf8(path).c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  size_t read;
  while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, read);
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace

std::string Base64Text(const std::string& bytes) {
  // The encoder counts in int; its output for more than this would not fit one.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX / 4 * 3 - 3)) return "";
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  int length = Base64Encode(data, int(bytes.size()), nullptr);
  if (length <= 0) return "";
  std::vector<wchar_t> wide(size_t(length) + 1, L'\0');
  Base64Encode(data, int(bytes.size()), wide.data());
  // Every character of the alphabet is ASCII, so each wide character is one byte.
  return std::string(wide.begin(), wide.begin() + length);
}

std::string FileToBase64(const wchar_t* path, std::string* bytes) {
  auto read = path ? ReadWholeFile(path) : std::nullopt;
  if (!read) return "";
  std::string text = Base64Text(*read);
  if (bytes) *bytes = std::move(*read);
  return text;
}

void UrlEncode(const std::string& text, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out.clear();
  out.reserve(text.size() + text.size() / 8);
  for (unsigned char c : text) {
    bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alphanumeric || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
}

std::string UrlEncode(const std::string& text) {
  std::string out;
  UrlEncode(text, out);
  return out;
}

std::string LowerMd5(const std::string& bytes) {
  std::string hex = Md5OfString(bytes);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return hex;
}

}  // namespace scribon
