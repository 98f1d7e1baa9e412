// What the service client does to its host window and to the desktop: tell the host
// that webreq is missing, hide the host while the statistics go out, and open a web
// address from the service.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace Talk2Svr {

// The message box "load dll error" owned by the host, then WM_CLOSE to the host.
void ReportMissingWebreq(HWND host);
void HideHostWindow(HWND host);

// Opens an http(s) address (UTF-8, as the service sends it) in the browser; anything
// else is refused, so that a service can never make the client open a file or start
// a program.
bool OpenWebAddress(const std::string& address);
bool IsWebAddress(const std::string& address);

}  // namespace Talk2Svr
