/*
 * Walks one folder and passes each file that suits the current OCR mode to the host, then reports
 * the end of a PDF scan or a full list.
 */
#include "workflow/FolderScan.h"

#include "workflow/FolderFiles.h"
#include "workflow/FileLists.h"
#include "workflow/MainIni.h"

size_t ScanFolder(const std::wstring& folder, IFolderScanHost& host) {
  size_t sent = 0;
  for (const std::wstring& path : FilesInFolder(folder)) {
    // Asked again for each file, because the mode can change while the scan runs.
    const int mode = host.CurrentOcrMode();
    const ScannedFileKind kind = KindOfScannedFile(path);
    if (kind == ScannedFileKind::Picture) {
      if (sent >= kPictureListLimit) break;
      if (mode == kBatchOcr || mode == kInvoiceOcr) {
        if (host.ListSize(mode) >= kPictureListLimit) {
          // Raising the count makes the ListFull call below go out even if this scan added few
          // pictures or none.
          sent = kPictureListLimit;
          break;
        }
        ++sent;
        host.AddFile(path);
      }
    } else if (kind == ScannedFileKind::Pdf && mode == kPdfOcr) {
      host.AddFile(path);
    }
  }
  if (host.CurrentOcrMode() == kPdfOcr) host.ReadPdfPages();
  if (sent >= kPictureListLimit) host.ListFull();
  return sent;
}
