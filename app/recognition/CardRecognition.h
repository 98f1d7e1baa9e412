// The card worker of OCR mode 3: every picture of the card file list is sent
// to the chosen kind's recognition call, and its labelled lines are written
// to a text file, shown, kept on the picture's row, recorded in the history
// and counted. The window side is reached through ICardRecognitionHost.
#pragma once

#include <string>
#include <vector>

#include "recognition/FailureMessages.h"
#include "recognition/PictureRecognizer.h"
#include "recognition/RowProgress.h"
#include "workflow/MainIni.h"
#include "workflow/OutputTypes.h"
#include "workflow/UsageCounts.h"

// What the card worker needs of the main window. Called on the worker thread.
class ICardRecognitionHost {
 public:
  virtual ~ICardRecognitionHost() = default;
  // GetSave_To_FilePathName: the output path of a picture for the output
  // type, "" when the path has no picture extension.
  virtual std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) = 0;
  // SetShowEditText: the card result text becomes `text` and message 1230 is
  // sent (the call returns once the window has shown it).
  virtual void SetShowEditText(const std::wstring& path, const std::wstring& text) = 0;
  // Row `row` shows value + "%" and the bar at value, or "失败" for kRowFailed.
  virtual void SetRowProgress(int row, int value) = 0;
  // A failed row's short cause in place of "失败", and the whole sentence as its tool tip.
  virtual void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) = 0;
  // The row's open buttons hold outputPath (called before the recognition).
  virtual void SetRowOutput(int row, const std::wstring& outputPath) = 0;
  // The row's recognised text (user data of progress_text).
  virtual void SetRowText(int row, const std::wstring& text) = 0;
  // Mode 3 busy (flag false) and the busy animation on, or the reverse.
  virtual void SetRunBusy(bool busy) = 0;
};


struct CardPictureResult {
  bool recognised = false;
  std::wstring outputPath;
  std::wstring text;           // the labelled lines, wide
  RecognitionFailure failure;  // why it was not recognised
};

class CCardRecognition {
 public:
  CCardRecognition(ICardRecognitionHost& host, IPictureRecognizer& recognizer, CHistoryRecords& history,
                   CUsageCounts& usage)
      : host_(host), recognizer_(recognizer), history_(history), usage_(usage) {}

  // ThreadProc_InvoiceOcr: recognises each picture of `pictures` (row i is
  // picture i) as kind `cardKind`. Returns the number recognised.
  int ThreadProc_InvoiceOcr(const std::vector<std::wstring>& pictures, int cardKind);

  // Invoice_FileSaveTo for one picture, row -1 when it has no row.
  CardPictureResult Invoice_FileSaveTo(const std::wstring& path, int cardKind, int row);

  // The ten kinds' formatting members, one row of the kinds' table each: recognise the
  // picture as the kind, write its labelled lines as the picture's text output and
  // show them. 0, or -1 when the picture was not recognised, the service found none of
  // the kind's fields, or its text was not written (the cause is kept for the row).
  int GetText_BD_IDCard_Front(const std::wstring& path);
  int GetText_BD_IDCard_Back(const std::wstring& path);
  int GetText_BD_BankCard(const std::wstring& path);
  int GetText_BD_Business_Bicense(const std::wstring& path);
  int GetText_BD_Driving_License(const std::wstring& path);
  int GetText_BD_Vehicle_License(const std::wstring& path);
  int GetText_BD_Train_Ticket(const std::wstring& path);
  int GetText_BD_Taxi_Receipt(const std::wstring& path);
  int GetText_BD_Vat_Invoice(const std::wstring& path);
  int GetText_BD_Quota_Invoice(const std::wstring& path);

 private:
  int FormatCard(CardFormatCall member, const std::wstring& path);
  // The named member's work for its kind, between its log lines.
  int FormatKind(const CardKind& kind, const std::wstring& path);

  ICardRecognitionHost& host_;
  IPictureRecognizer& recognizer_;
  CHistoryRecords& history_;
  CUsageCounts& usage_;
  std::wstring formattedText_;  // the lines of the card formatted last
  RecognitionFailure formatFailure_;  // why the card formatted last failed
};
