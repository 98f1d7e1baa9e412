// The service client's settings from settings.ini: the addresses of the service, of
// the statistics service and of the feedback service, and the statistics cipher key
// and signing text. The secrets are never logged.
#pragma once

#include <string>

namespace Talk2Svr {

// Scheme and host of the service, without a trailing slash.
std::string ServiceBaseAddressSetting();
// The statistics and feedback services are hosts of their own; without their keys
// they are the service's address (the stand-in serves all three).
std::string StatsServiceAddressSetting();
std::string FeedbackServiceAddressSetting();
std::string StatsCipherKeySetting();
std::string StatsSignTextSetting();

}  // namespace Talk2Svr
