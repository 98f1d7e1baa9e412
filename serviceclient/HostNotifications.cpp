/*
 * Small actions on the host window and the desktop, each independent of the others; only opening
 * an address has a check before it, made by IsWebAddress.
 */
#include "HostNotifications.h"

#include <cctype>
#include <cstdio>

#include "TextConversion.h"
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

void ReportMissingWebreq(HWND host) {
  MessageBoxW(host, L"load dll error", L"webreq.dll", MB_OKCANCEL);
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
  const std::wstring wide = Utf8ToWide(address);
  // ShellExecuteW reports success as a value above 32; lower values are error codes.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace Talk2Svr
