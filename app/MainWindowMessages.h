// The user messages that workers, dialogs and other windows send to the main
// window (numbers WM_USER + n), and those it sends to its secondary windows.
#pragma once

#include "CaptureMessages.h"  // WM_START_CAPTURE, WM_CAPTURE_DONE
#include "OcrTextMessages.h"  // the result window's messages, both ways
#include "PdfDialogMessages.h"  // WM_PDF_PASSWORD, WM_PDF_PAGERANGE, sent by the PDF dialogs
#include "pdf/MuPDFConvert.h"  // WM_PDF_PROGRESS, posted by the PDF worker and the page renderer
#include "platform/message.h"
#include "serviceclient/HostMessages.h"  // WM_CHECK_UPDATE, posted by the service client
#include "workflow/OcrModes.h"
#include "workflow/OutputTypes.h"

constexpr UINT WM_SHOW_RESULT_TEXT = WM_USER + 205;
constexpr UINT WM_SHOW_INVOICE_RESULT = WM_USER + 206;
constexpr UINT WM_READ_PDF_PAGES = WM_USER + 207;
constexpr UINT WM_ADD_FILE = WM_USER + 208;         // wParam path
constexpr UINT WM_SHOW_OCR_RESULT = WM_USER + 209;  // wParam output path
constexpr UINT WM_LIST_FULL = WM_USER + 211;
constexpr UINT WM_BAD_PICTURE = WM_USER + 217;      // wParam the worker's mode, lParam 0 or why (wide text)
using Talk2Svr::WM_CHECK_UPDATE;

// Our own: a worker hands a piece of work to the UI thread (lParam a
// std::function<void()>*), because controls are touched only on their window's thread.
constexpr UINT WM_RUN_ON_UI_THREAD = WM_APP + 1;
// Posted by a related tool's download thread whose click came to nothing: wParam
// the tool (RelatedToolId), lParam why (InstallOutcome).
constexpr UINT WM_RELATED_TOOL_FAILED = WM_APP + 2;

constexpr UINT TIMER_HIDE_TOAST = 1126;

constexpr UINT ID_MENU_SELECTALL = 200;
constexpr UINT ID_MENU_COPY = 201;

