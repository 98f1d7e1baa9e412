#include "TransferSettings.h"

#include <cstdlib>
#include <string>

namespace webreq {

namespace {

void OverrideMilliseconds(const char* name, long& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  if (*end == '\0' && parsed > 0) value = parsed;
}

}  // namespace

TransferSettings TransferSettings::Current() {
  TransferSettings settings;
  if (const char* ca_file = std::getenv("WEBREQ_CA_FILE")) settings.ca_file = ca_file;
  OverrideMilliseconds("WEBREQ_CONNECT_TIMEOUT_MS", settings.connect_timeout_ms);
  long total = 0;
  OverrideMilliseconds("WEBREQ_TIMEOUT_MS", total);
  if (total > 0) {
    settings.request_timeout_ms = total;
    settings.download_timeout_ms = total;
  }
  return settings;
}

}  // namespace webreq
