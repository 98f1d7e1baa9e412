// Which of a binding's six entry points were found, in the record's order.
#pragma once

#include <vector>

#include "common/WebreqApi.h"

inline std::vector<bool> FoundEntryPoints(const WebreqApi& api) {
  return {api.http_init != nullptr,          api.http_uninit != nullptr,         api.http_init_log != nullptr,
          api.create_content_request != nullptr, api.create_post_request != nullptr, api.http_download_file != nullptr};
}
