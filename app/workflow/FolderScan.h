// The folder scan: runs on a thread of its own and hands every picture (batch
// and card modes) or PDF (PDF mode) of one folder to the main window, one by
// one, waiting for each hand-over. Subfolders are not entered.
#pragma once

#include <cstddef>
#include <string>

#include "workflow/FileKinds.h"

// What the scan asks of the main window. Each call is a message sent to the
// UI thread (the scan waits until it has been handled), so the lists change
// only while the scan waits.
class IFolderScanHost {
 public:
  virtual ~IFolderScanHost() = default;
  virtual int CurrentOcrMode() = 0;
  virtual size_t ListSize(int mode) = 0;
  // WM_ADD_FILE (path, 0).
  virtual void AddFile(const std::wstring& path) = 0;
  // WM_READ_PDF_PAGES (0, 0).
  virtual void ReadPdfPages() = 0;
  // WM_LIST_FULL (0, 0).
  virtual void ListFull() = 0;
};


// The body of the scan thread (ThreadProc_Find_AllPicName). Returns the number
// of pictures handed over.
size_t ScanFolder(const std::wstring& folder, IFolderScanHost& host);
