/*
 * Each getter asks ReadSetting on every call and keeps no copy here. The two side services fall
 * back to the main service's address, which itself falls back to a built-in default.
 */
#include "ServiceSettings.h"

#include "common/Settings.h"

namespace Talk2Svr {

namespace {

std::string AddressSetting(const char* section, const std::string& fallback) {
  std::string address = ReadSetting(section, "url", fallback);
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

}  // namespace

std::string ServiceBaseAddressSetting() { return AddressSetting("service", kDefaultServiceUrl); }

std::string StatsServiceAddressSetting() { return AddressSetting("statistics", ServiceBaseAddressSetting()); }

std::string FeedbackServiceAddressSetting() { return AddressSetting("feedback", ServiceBaseAddressSetting()); }

std::string StatsCipherKeySetting() { return ReadSetting("service", "cipher_key", kDefaultServiceCipherKey); }

std::string StatsSignTextSetting() { return ReadSetting("service", "sign_text", kDefaultServiceSignText); }

}  // namespace Talk2Svr
