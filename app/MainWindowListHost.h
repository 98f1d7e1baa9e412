// The card and batch workers' view of the main window: the rows of their list,
// the busy state of their mode and the texts they show, always changed on the
// UI thread. A class of its own because the PDF workers' host, which the main
// window is itself, has members of the same names that act on the PDF list.
#pragma once

#include <string>

#include "recognition/BatchRecognition.h"
#include "recognition/CardRecognition.h"

class CDiviruWords;

class CMainWindowListHost : public ICardRecognitionHost, public IBatchRecognitionHost {
 public:
  // mode: kInvoiceOcr for the card list, kBatchOcr for the batch list.
  CMainWindowListHost(CDiviruWords& window, int mode);

  std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) override;
  void SetRowProgress(int row, int value) override;
  void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) override;
  void SetRowOutput(int row, const std::wstring& outputPath) override;
  void SetRowText(int row, const std::wstring& text) override;
  void SetRunBusy(bool busy) override;
  // Cards.
  void SetShowEditText(const std::wstring& path, const std::wstring& text) override;
  // Batch.
  bool PicFileSaveTo(const std::wstring& picture, int outputType, std::wstring& outputPath,
                     RecognitionFailure& failure) override;
  bool PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType, const std::wstring& pageFile,
                              RecognitionFailure& failure) override;
  std::wstring BatchText() override;
  void ShowMergedWithout(const MergedWithoutNotice& notice) override;

 private:
  CDiviruWords& window_;
  int mode_;
  // The row recognised last: its text, once kept, is the one on show, and the row is selected with it.
  int recognisedRow_ = -1;
};
