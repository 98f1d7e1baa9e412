// The messages with which the PDF dialogs answer the main window. Both are sent,
// so their string parameters live only during the call.
#pragma once

#include "platform/message.h"

// wParam: the full path (const wchar_t*); lParam: the password (const wchar_t*).
constexpr UINT WM_PDF_PASSWORD = WM_USER + 203;
// wParam: "start-end" as typed or "全部" (const wchar_t*); lParam: 1 when the
// range applies to every other listed file, else 0.
constexpr UINT WM_PDF_PAGERANGE = WM_USER + 204;
