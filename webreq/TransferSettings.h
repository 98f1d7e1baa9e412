// Limits and trust settings for one transfer. Every transfer is bounded in
// time, so a caller waiting for its callback without a limit cannot hang.
#pragma once

#include <string>

#include "webreq/webreq.h"

namespace webreq {

struct TransferSettings {
  long connect_timeout_ms = 10'000;
  long request_timeout_ms = 60'000;
  // Downloads may be large: instead of a short total limit they end when
  // they stall (fewer than stall_bytes_per_second for stall_seconds).
  long download_timeout_ms = 30L * 60 * 1000;
  long stall_bytes_per_second = 1;
  long stall_seconds = 30;
  // A request's reply is held in memory whole: a larger one fails the request.
  long long reply_limit_bytes = kWebreqLargestReply;
  // Certificate authorities to trust instead of the system's; empty: the
  // system's. UTF-8.
  std::string ca_file;

  // The defaults, with the certificate authority file of the settings
  // ([update] ca_file) and overrides from the environment: WEBREQ_CA_FILE
  // (set, even empty, it replaces the setting), WEBREQ_CONNECT_TIMEOUT_MS and
  // WEBREQ_TIMEOUT_MS (requests and downloads), WEBREQ_REPLY_LIMIT_BYTES.
  static TransferSettings Current();
};

}  // namespace webreq
