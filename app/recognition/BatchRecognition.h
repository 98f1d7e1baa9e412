// The batch worker of OCR mode 1: every picture of the batch list is
// recognised in turn, its row shows the progress, "100%" or "失败", its text
// and its output; with the merge option the pages go into one document named
// after the first picture. The window side is reached through
// IBatchRecognitionHost.
#pragma once

#include <string>
#include <vector>

#include "recognition/CardRecognition.h"
#include "recognition/FailureMessages.h"
#include "workflow/MainIni.h"
#include "workflow/OutputTypes.h"
#include "workflow/UsageCounts.h"
#include "workflow/WordWriter.h"

// What the batch worker needs of the main window. Called on the worker thread.
class IBatchRecognitionHost {
 public:
  virtual ~IBatchRecognitionHost() = default;
  virtual void SetRunBusy(bool busy) = 0;
  // Row `row` shows value + "%" and the bar at value, or "失败" for kRowFailed.
  virtual void SetRowProgress(int row, int value) = 0;
  // The row's open buttons hold outputPath.
  virtual void SetRowOutput(int row, const std::wstring& outputPath) = 0;
  // The row's recognised text (user data of progress_text).
  virtual void SetRowText(int row, const std::wstring& text) = 0;
  // The output path of a source for the output type; "" when it has none.
  virtual std::wstring GetSave_To_FilePathName(const std::wstring& source, int outputType) = 0;
  // One picture on its own (PicFileSaveTo in batch mode): recognised, shown and
  // written beside it or in the custom folder; outputPath receives the file
  // written (the Word output name for doc and docx); failure its cause.
  virtual bool PicFileSaveTo(const std::wstring& picture, int outputType, std::wstring& outputPath,
                             RecognitionFailure& failure) = 0;
  // One picture of a merged batch: recognised, shown, its page written to pageFile.
  virtual bool PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType, const std::wstring& pageFile,
                                      RecognitionFailure& failure) = 0;
  // A failed row's short cause in place of "失败", and the whole sentence as its tool tip.
  virtual void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) = 0;
  // The text of the last recognised picture, as the batch result view shows it.
  virtual std::wstring BatchText() = 0;
  // After a merged batch whose document lacks the pictures that failed: tells the
  // user which, once the run's work is done and before the mode is idle again.
  virtual void ShowMergedWithout(const MergedWithoutNotice& notice) = 0;
};

struct BatchRunSettings {
  bool merge = true;
  int outputType = OUT_TXT;
  bool keepLayout = false;
  // The pause after each picture, so that the service is not asked without a break.
  int pauseMs = 200;
};

class CBatchRecognition {
 public:
  CBatchRecognition(IBatchRecognitionHost& host, CWordWriter& writer, CHistoryRecords& history, CUsageCounts& usage)
      : host_(host), writer_(writer), history_(history), usage_(usage) {}

  // ThreadProc_BatchOcr over `files` (row i is file i). Returns the number recognised.
  int ThreadProc_BatchOcr(const std::vector<std::wstring>& files, const BatchRunSettings& settings);

 private:
  // Writes the document named after the first file: the gathered text, or the
  // pages with these numbers joined; true when it was written.
  bool WriteMerged(const std::wstring& merged, const std::wstring& prefix, const std::vector<int>& pageNumbers,
                   const std::wstring& text, const BatchRunSettings& settings);

  IBatchRecognitionHost& host_;
  CWordWriter& writer_;
  CHistoryRecords& history_;
  CUsageCounts& usage_;
};
