// The text the stand-in service reads in a picture, asked for as scribon asks (the
// signed general-text request), one recognised line a row. Shared by the benchmarks
// that compare the service with the tesseract command line.
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <sstream>
#include <string>

#include "ScribonHarness.h"

// The stand-in's default signing key, as its settings give it.
inline constexpr const char* kServiceSignKey = "ZrocrOcrSignKey0123456789abcdefg";

inline std::string RecognizeWithService(const scribon_test::ServicesProcess& server, const std::string& picturePath,
                                        int readTimeoutSeconds) {
  using namespace scribon_test;
  std::string picture = ReadFile(picturePath);
  std::string body = "image=" + httplib::detail::encode_query_param(Base64(picture)) +
                     "&soft=zrocr&sign=" + Md5Hex("zrocr" + Md5Hex(picture) + kServiceSignKey);
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(readTimeoutSeconds, 0);
  auto result = client.Post("/api/ocr/b/accurate", body, "application/x-www-form-urlencoded");
  Json::Value reply;
  Json::CharReaderBuilder builder;
  std::string errors, text;
  std::istringstream stream(result ? result->body : "");
  if (!Json::parseFromStream(builder, stream, &reply, &errors)) return text;
  for (const auto& word : reply["data"]["words_result"]) text += word["words"].asString() + "\n";
  return text;
}
