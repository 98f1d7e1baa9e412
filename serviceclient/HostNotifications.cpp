#include "HostNotifications.h"

#include <cctype>
#include <cstdio>

#include "platform/win32.h"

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

// The message box and the shell join when the window system offers them; until
// then the message goes to standard error and web addresses are not opened.
void ReportMissingWebreq(HWND host) {
  std::fprintf(stderr, "webreq.dll: load dll error\n");
  PostMessageW(host, WM_CLOSE, 0, 0);
}

void HideHostWindow(HWND host) {
  if (host != nullptr) ShowWindow(host, SW_HIDE);
}

bool OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) {
    std::fprintf(stderr, "contact address is not a web address; not opened\n");
    return false;
  }
  return false;
}

}  // namespace Talk2Svr
