#include "ServiceSettings.h"

#include "common/Settings.h"

namespace Talk2Svr {

std::string ServiceBaseAddressSetting() {
  std::string address = ReadSetting("service", "url", kDefaultServiceUrl);
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

std::string StatsCipherKeySetting() { return ReadSetting("service", "cipher_key", kDefaultServiceCipherKey); }

std::string StatsSignTextSetting() { return ReadSetting("service", "sign_text", kDefaultServiceSignText); }

}  // namespace Talk2Svr
