/*
 * Turns a batch of card pictures, one after another, into text files, row states and, for
 * successes, history records and usage counts. Invoice_FileSaveTo picks the kind's member from the
 * table; that member goes through FormatCard to FormatKind, where recognition, the empty check and
 * the write happen. The members return only 0 or -1, so text and cause travel back in
 * formattedText_ and formatFailure_. Both hold one picture's outcome, so they must be read before
 * the same object starts another picture.
 */
#include "recognition/CardRecognition.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "platform/codepage.h"
#include "workflow/FileLists.h"
#include "workflow/FolderFiles.h"
#include "workflow/OutputFile.h"

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

// A failure does not stop the batch: with three pictures of which the second fails, rows 0 and 2
// end at 100, row 1 at kRowFailed, and the result is 2. An empty list returns 0.
int CCardRecognition::ThreadProc_InvoiceOcr(const std::vector<std::wstring>& pictures, int cardKind) {
  LOG4CPLUS_INFO(Log(), ">>IN ThreadProc_InvoiceOcr...");
  host_.SetRunBusy(true);
  int recognised = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int row = static_cast<int>(i);
    host_.SetRowProgress(row, 20);
    const CardPictureResult result = Invoice_FileSaveTo(pictures[i], cardKind, row);
    if (result.recognised) {
      ++recognised;
      host_.SetRowProgress(row, 100);
      history_.WriteIniHistoryFile(OcrModeName(kInvoiceOcr), pictures[i], result.outputPath);
      usage_.Raise(CardUsageKey(cardKind));
    } else {
      // The failed mark goes first because the note takes the place of the "失败" it shows; set
      // afterwards, the mark could cover the cause.
      host_.SetRowProgress(row, kRowFailed);
      const std::wstring why = FailureMessage(result.failure);
      host_.SetRowNote(row, FailureRowNote(result.failure.cause), why);
      LOG4CPLUS_INFO(Log(), "票证识别失败,文件的名字" << WideToUtf8(pictures[i]) << " 失败原因：" << WideToUtf8(why));
    }
    // A failed row keeps no text: selecting it shows its cause, never another picture's card.
    host_.SetRowText(row, result.text);
  }
  host_.SetRunBusy(false);
  LOG4CPLUS_INFO(Log(), ">>OUT ThreadProc_InvoiceOcr...");
  return recognised;
}

CardPictureResult CCardRecognition::Invoice_FileSaveTo(const std::wstring& path, int cardKind, int row) {
  LOG4CPLUS_INFO(Log(), ">>IN Invoice_FileSaveTo...");
  CardPictureResult result;
  // Whatever output type is chosen, a card is written as text.
  result.outputPath = host_.GetSave_To_FilePathName(path, OUT_TXT);
  const CardKind* kind = FindCardKind(cardKind);
  if (result.outputPath.empty()) {
    LOG4CPLUS_INFO(Log(), "保存路径为空：" << WideToUtf8(result.outputPath));
    result.failure.cause = FailureCause::UnsupportedName;
  } else if (kind) {
    if (row >= 0) host_.SetRowOutput(row, result.outputPath);
    // Cleared for each picture so that an earlier cause or folder is not reported again. A member
    // that returns -1 without naming a cause, as for an empty path, then reports the default,
    // FailureCause::Picture.
    formatFailure_ = {};
    result.recognised = (this->*kind->format)(path) == 0;
    if (result.recognised) result.text = formattedText_;
    else result.failure = formatFailure_;
  }
  // A kind that is not one of the ten has nothing to recognise with; calling
  // that a success would record an output that was never written.
  LOG4CPLUS_INFO(Log(), ">>OUT Invoice_FileSaveTo...");
  return result;
}

int CCardRecognition::FormatCard(CardFormatCall member, const std::wstring& path) {
  // The table names the kind each member formats: the members hold no code of their own.
  const CardKind* kind = nullptr;
  // The search does not stop at a match, so if two table rows shared a member the later one would
  // win: each kind needs its own.
  for (const CardKind& each : CardKinds())
    if (each.format == member) kind = &each;
  if (!kind) return -1;
  LOG4CPLUS_INFO(Log(), ">>IN " << kind->callName << "...");
  const int result = FormatKind(*kind, path);
  LOG4CPLUS_INFO(Log(), ">>OUT " << kind->callName << "...");
  return result;
}

int CCardRecognition::FormatKind(const CardKind& kind, const std::wstring& path) {
  if (path.empty()) {
    LOG4CPLUS_INFO(Log(), "识别路径为空：" << WideToUtf8(path));
    return -1;
  }
  std::vector<tagScShape> blocks;
  std::wstring picture = path;
  const int code = recognizer_.RecogniseCard(kind, picture, blocks);
  if (code != 0) {
    LOG4CPLUS_INFO(Log(), "网络获取图片上的文字失败，图片路径：" << WideToUtf8(path));
    formatFailure_.cause = CauseOfRecognition(recognizer_, code, path);
    return -1;
  }
  if (NoFieldFound(kind, blocks)) {
    LOG4CPLUS_INFO(Log(), "no field of the kind found: " << WideToUtf8(path));
    formatFailure_.cause = FailureCause::NoText;
    return -1;
  }
  const std::string lines = FormatCardLines(kind, blocks);
  // The member receives just the picture path, so the output name is asked for again with the same
  // arguments as in Invoice_FileSaveTo; the row's open buttons rely on both answers being equal.
  const std::wstring output = host_.GetSave_To_FilePathName(path, OUT_TXT);
  // A text file that cannot be written is a failed picture: nothing would
  // stand behind the row's open buttons or the history record.
  const OutputFailure written = output.empty() ? OutputFailure::FolderNotWritable : WriteOutputFile(output, lines);
  if (written != OutputFailure::None) {
    LOG4CPLUS_INFO(Log(), "保存文件失败：" << WideToUtf8(output));
    formatFailure_ = {CauseOfOutputFailure(written), GetPathOrName(output, true)};
    return -1;
  }
  // Set only once the file is written. After a -1 it may still hold an earlier card's lines, which
  // is why Invoice_FileSaveTo reads it only on 0.
  formattedText_ = AnsiToWide(lines);
  host_.SetShowEditText(path, formattedText_);
  return 0;
}

// Each member passes its own address as the key to its table row, so a new kind needs both a
// member here and a row whose format points to it.
int CCardRecognition::GetText_BD_IDCard_Front(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_IDCard_Front, path);
}
int CCardRecognition::GetText_BD_IDCard_Back(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_IDCard_Back, path);
}
int CCardRecognition::GetText_BD_BankCard(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_BankCard, path);
}
int CCardRecognition::GetText_BD_Business_Bicense(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Business_Bicense, path);
}
int CCardRecognition::GetText_BD_Driving_License(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Driving_License, path);
}
int CCardRecognition::GetText_BD_Vehicle_License(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Vehicle_License, path);
}
int CCardRecognition::GetText_BD_Train_Ticket(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Train_Ticket, path);
}
int CCardRecognition::GetText_BD_Taxi_Receipt(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Taxi_Receipt, path);
}
int CCardRecognition::GetText_BD_Vat_Invoice(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Vat_Invoice, path);
}
int CCardRecognition::GetText_BD_Quota_Invoice(const std::wstring& path) {
  return FormatCard(&CCardRecognition::GetText_BD_Quota_Invoice, path);
}
