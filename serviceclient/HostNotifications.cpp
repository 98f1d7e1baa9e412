#include "HostNotifications.h"

#include <cctype>
#include <cstdio>

namespace Talk2Svr {

bool IsWebAddress(const std::string& address) {
  for (const std::string prefix : {"http://", "https://"}) {
    if (address.size() <= prefix.size()) continue;
    bool matches = true;
    for (size_t i = 0; i < prefix.size() && matches; ++i)
      matches = std::tolower(static_cast<unsigned char>(address[i])) == prefix[i];
    if (matches) return true;
  }
  return false;
}

// The window system does not stand yet: until it does, the host learns of a missing
// webreq from standard error, and nothing is hidden or opened.
void ReportMissingWebreq(HWND) { std::fprintf(stderr, "webreq.dll: load dll error\n"); }

void HideHostWindow(HWND) {}

bool OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) {
    std::fprintf(stderr, "contact address is not a web address; not opened\n");
    return false;
  }
  return false;
}

}  // namespace Talk2Svr
