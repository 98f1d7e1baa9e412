// The user messages that workers, dialogs and other windows send to the main
// window (numbers WM_USER + n), and those it sends to its secondary windows.
#pragma once

#include "OcrTextMessages.h"  // the result window's messages, both ways
#include "pdf/MuPDFConvert.h"  // WM_PDF_PROGRESS, posted by the PDF worker and the page renderer
#include "platform/wintypes.h"
#include "serviceclient/HostMessages.h"  // WM_CHECK_UPDATE, posted by the service client
#include "workflow/MainIni.h"  // the OCR modes
#include "workflow/OutputTypes.h"

constexpr UINT WM_PDF_PASSWORD = 0x0400 + 203;          // 1227 wParam path, lParam password
constexpr UINT WM_PDF_PAGERANGE = 0x0400 + 204;         // 1228 wParam range text, lParam all rows
constexpr UINT WM_SHOW_RESULT_TEXT = 0x0400 + 205;      // 1229
constexpr UINT WM_SHOW_INVOICE_RESULT = 0x0400 + 206;   // 1230
constexpr UINT WM_READ_PDF_PAGES = 0x0400 + 207;        // 1231
constexpr UINT WM_ADD_FILE = 0x0400 + 208;              // 1232 wParam path
constexpr UINT WM_SHOW_OCR_RESULT = 0x0400 + 209;       // 1233 wParam output path
constexpr UINT WM_LIST_FULL = 0x0400 + 211;             // 1235
constexpr UINT WM_BAD_PICTURE = 0x0400 + 217;           // 1241 wParam the worker's mode, lParam 0 or why (wide text)
using Talk2Svr::WM_CHECK_UPDATE;
constexpr UINT WM_CAPTURE_DONE = 0x0400 + 2000;         // 3024 lParam captured picture path

// To the capture and result windows.
constexpr UINT WM_START_CAPTURE = 0x0400 + 201;  // 1225

// Our own: a worker hands a piece of work to the UI thread (lParam a
// std::function<void()>*), because controls are touched only on their window's thread.
constexpr UINT WM_RUN_ON_UI_THREAD = 0x8000 + 1;

constexpr UINT TIMER_HIDE_TOAST = 1126;

constexpr UINT ID_MENU_SELECTALL = 200;
constexpr UINT ID_MENU_COPY = 201;

