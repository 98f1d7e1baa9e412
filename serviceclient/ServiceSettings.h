// The service client's settings from settings.ini: the service address and the
// statistics cipher key and signing text. The secrets are never logged.
#pragma once

#include <string>

namespace Talk2Svr {

// Scheme and host of the service, without a trailing slash.
std::string ServiceBaseAddressSetting();
std::string StatsCipherKeySetting();
std::string StatsSignTextSetting();

}  // namespace Talk2Svr
