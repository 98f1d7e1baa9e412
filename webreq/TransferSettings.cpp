/*
 * Builds the settings of one transfer from the defaults, the settings file and the environment.
 */
#include "TransferSettings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Settings.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace webreq {

namespace {

void OverridePositive(const char* name, long& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  // The whole text must be a number above zero: "1500" is taken, while "1500ms", "0" and "-5"
  // leave value as it was.
  if (*end == '\0' && parsed > 0) value = parsed;
}

// The certificate authority file of the settings; a relative name lies in
// the program folder.
std::string CaFileSetting() {
  std::string ca_file = ReadSetting("update", "ca_file", kDefaultCaFile);
  // An empty name must stay empty, since joining it to the program folder would name the folder
  // itself.
  if (ca_file.empty() || std::filesystem::path(ca_file).is_absolute()) return ca_file;
  return WideToUtf8(PathJoin(GetProgramFolder(), Utf8ToWide(ca_file)));
}

}  // namespace

TransferSettings TransferSettings::Current() {
  TransferSettings settings;
  const char* ca_file = std::getenv("WEBREQ_CA_FILE");
  settings.ca_file = ca_file ? ca_file : CaFileSetting();
  OverridePositive("WEBREQ_CONNECT_TIMEOUT_MS", settings.connect_timeout_ms);
  // Zero can mean "not set" because OverridePositive never stores it. One value replaces both
  // total limits; the stall limits stay.
  long total = 0;
  OverridePositive("WEBREQ_TIMEOUT_MS", total);
  if (total > 0) {
    settings.request_timeout_ms = total;
    settings.download_timeout_ms = total;
  }
  // Goes through a long because the field is a long long, which OverridePositive cannot take.
  long limit = 0;
  OverridePositive("WEBREQ_REPLY_LIMIT_BYTES", limit);
  if (limit > 0) settings.reply_limit_bytes = limit;
  return settings;
}

}  // namespace webreq
