// The OCR modes of the main window: the tab a user picks and the worker it starts.
// Each mode names its history section in main.ini.
#pragma once

#include <string>

enum OcrMode { kSolaOcr = 0, kBatchOcr = 1, kCaptureOcr = 2, kInvoiceOcr = 3, kPdfOcr = 4 };

// "SolaOcr", "BatchOcr", "CaptureOcr", "InvoiceOcr", "PdfOcr"; "" for any other mode.
std::wstring OcrModeName(int mode);
