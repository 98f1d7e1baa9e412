/*
 * Turns form-encoded request bodies into field maps, and JSON values into reply text. A body is
 * first cut at its separators, and DecodeFormText then decodes each name and value through
 * HexValue. ErrorReply only builds a value, which needs WriteReply to become text. The functions
 * share no state, so calls don't affect one another.
 */
#include "OcrModuleProtocol.h"

#include <openssl/evp.h>

#include <cstdio>

namespace services {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeFormText(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::map<std::string, std::string> ParseFormBody(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  // The bound includes body.size(), so the last pair, which has no "&" after it, still gets its
  // turn; start then passes the end and stops the loop.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    // Splitting comes before decoding, so an encoded %26 or %3D inside a value can't be taken for
    // a separator.
    std::string pair = body.substr(start, end - start);
    size_t equals = pair.find('=');
    if (!pair.empty()) {
      std::string name = DecodeFormText(pair.substr(0, equals));
      // A pair without "=" becomes a name with an empty value.
      std::string value = equals == std::string::npos ? std::string() : DecodeFormText(pair.substr(equals + 1));
      fields.emplace(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return fields;
}

std::string Md5LowerHex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::string WriteReply(const Json::Value& reply) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, reply);
}

Json::Value ErrorReply(int code, int errcode, const std::string& message) {
  Json::Value reply;
  reply["code"] = code;
  reply["msg"] = message;
  reply["data"]["errcode"] = errcode;
  return reply;
}

}  // namespace services
