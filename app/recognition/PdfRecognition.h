// The PDF workers of OCR mode 4: the page-count reader, which re-saves each
// PDF of the list into the cache folder under the digest of its bytes and
// reads its page count, and the run, which renders the chosen pages, has each
// page recognised, joins the pages into one output and keeps whole-document
// results in the cache. The window side is reached through IPdfRecognitionHost.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "recognition/FailureMessages.h"
#include "recognition/PictureRecognizer.h"
#include "workflow/MainIni.h"
#include "workflow/UsageCounts.h"
#include "workflow/WordWriter.h"

// The page-count column's texts besides the count.
inline constexpr wchar_t kPageCountEncrypted[] = L"文件加密";
inline constexpr wchar_t kPageCountUnread[] = L"读取中";

// What the PDF workers need of the main window. Called on the worker threads.
class IPdfRecognitionHost {
 public:
  virtual ~IPdfRecognitionHost() = default;
  virtual std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) = 0;
  virtual int GetFileSave_To_Type() = 0;
  // The layout preference: true keeps the layout, false editable.
  virtual bool KeepLayout() = 0;
  // WM_PDF_PROGRESS for the row: a value 0 to 100, or -1 for "失败".
  virtual void PostProgress(int row, int value) = 0;
  // What the row shows in place of "100%" or "失败" once its file ends (the
  // pages that failed, why the file failed) and its tool tip; set before that
  // last progress, and forgotten when the next run starts.
  virtual void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) = 0;
  // Where the renderer posts its own WM_PDF_PROGRESS (the main window).
  virtual HWND ProgressWindow() = 0;
  // The row's btn_pagerange and filepage texts; false when the row is missing.
  virtual bool GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) = 0;
  virtual void SetPageCountText(int row, const std::wstring& text) = 0;
  // Shows the password window for the file modally on this thread and returns
  // the file's entry of the PDF passwords afterwards ("" when there is none).
  virtual std::wstring AskPassword(int row, const std::wstring& path) = 0;
  // One page of a range recognised and its output of the output type written
  // beside the page picture (the window's recognition in page mode); failure
  // receives why it was not.
  virtual bool SaveRangePage(const std::wstring& pagePicture, int outputType, RecognitionFailure& failure) = 0;
  // The row's open buttons hold outputPath.
  virtual void SetRowOutput(int row, const std::wstring& outputPath) = 0;
  // Mode 4 busy (flag false) and the busy animation on, or the reverse.
  virtual void SetRunBusy(bool busy) = 0;
};

class CPdfRecognition {
 public:
  // programFolder holds the cache folder ("temp"); recognitionLock is the main
  // window's, which every general-text recognition and its output holds, so a
  // whole-document page waits for a single picture's run and the reverse.
  CPdfRecognition(IPdfRecognitionHost& host, IPictureRecognizer& recognizer, CWordWriter& writer,
                  CHistoryRecords& history, CUsageCounts& usage, std::mutex& recognitionLock,
                  std::wstring programFolder)
      : host_(host),
        recognizer_(recognizer),
        writer_(writer),
        history_(history),
        usage_(usage),
        recognitionLock_(recognitionLock),
        programFolder_(std::move(programFolder)) {}

  // ThreadProc_AddPdfList over a copy of the PDF list (row i is path i).
  void ThreadProc_AddPdfList(const std::vector<std::wstring>& pdfPaths);
  // ThreadProc_PdfOcr; returns the number of files that reached "100%".
  int ThreadProc_PdfOcr(const std::vector<std::wstring>& pdfPaths);

  // The re-saved copy of the PDF (cache + md5 + ".pdf"), made by Docwright
  // when missing; "" when the file cannot be read or the cache folder made.
  // The copy may be missing afterwards (encrypted, or no PDF); resaveCode, when
  // given, receives Docwright's exit code (kDocwrightDone when the copy was there).
  std::wstring DealPdfError(const std::wstring& pdfPath, const std::wstring& password, int* resaveCode = nullptr);
  // Draws pages *first to *last (renderer bounds) to prefix + number + ".png". With
  // pageDrawn, each page is handed to it as soon as it is drawn (or found unreadable),
  // before the next is.
  bool RenderPdfPages(const std::wstring& pdfPath, int* first, int* last, const std::wstring& prefix,
                      const std::wstring& password, int row,
                      const std::function<void(int pageNumber)>& pageDrawn = nullptr);
  // One page of a whole document: its text and both page documents; failure,
  // when given, receives why it was not recognised.
  bool PicFileSaveTo_pdf(const std::wstring& pagePicture, RecognitionFailure* failure = nullptr);

 private:
  // One file of the run; false when it failed ("失败" was posted).
  bool RecognisePdf(const std::wstring& path, int row, int outputType, bool keepLayout);
  // The row says why the file failed, in place of "失败", and the log says it of the file.
  void NoteFailure(int row, const std::wstring& path, const RecognitionFailure& failure);
  bool CopyCachedResult(const std::wstring& path, const std::wstring& cached, const std::wstring& out, int row);
  // Joins the recognised pages into out; false with the row's note set when it cannot.
  bool JoinPages(const std::wstring& out, const std::wstring& prefix, int first, int last,
                 const std::vector<int>& failedPages, int outputType, bool keepLayout, bool wholeDocument,
                 const std::wstring& wholeBase, int row);
  // Copies a finished document to the output, whole or not at all; the row's
  // note says why when it cannot.
  bool CopyToOutput(const std::wstring& from, const std::wstring& out, int row);
  void Finish(const std::wstring& path, const std::wstring& out, int row);

  IPdfRecognitionHost& host_;
  IPictureRecognizer& recognizer_;
  CWordWriter& writer_;
  CHistoryRecords& history_;
  CUsageCounts& usage_;
  std::mutex& recognitionLock_;
  std::wstring programFolder_;
  std::mutex pdfListLock_;  // page-count readers walk the list one at a time
};
