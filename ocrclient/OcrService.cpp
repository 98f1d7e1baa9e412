#include "OcrService.h"

#include "CommonUtilities.h"

#include <chrono>
#include <thread>

namespace scribon {
namespace {

constexpr const char* kDefaultUrl = "http://127.0.0.1:18480";
// The stand-in service holds the same default.
constexpr const char* kDefaultSignKey = "rbGodHBmwqk7L6koQkI2FwF39GF0yoL0";
constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

std::string OcrServiceUrl() { return ReadSetting("ocr", "url", kDefaultUrl); }

std::string OcrSignKey() { return ReadSetting("ocr", "sign_key", kDefaultSignKey); }

int PostAndWait(const std::string& url, const std::string& body, std::string& reply) {
  WebreqApi api;
  api.LoadWebreq();
  if (!api.create_post_request) return 6;
  api.create_post_request(url.c_str(), OnPostDone, body.c_str(), &api, 1);
  // No time-out of our own: webreq bounds every transfer and always calls back.
  while (!api.done.load(std::memory_order_acquire)) std::this_thread::sleep_for(kPollInterval);
  reply = api.GetResponse();
  return 0;
}

}  // namespace scribon
