#include "recognition/CardRecognition.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "platform/codepage.h"
#include "workflow/OutputFile.h"

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

int CCardRecognition::ThreadProc_InvoiceOcr(const std::vector<std::wstring>& pictures, int cardKind) {
  host_.SetRunBusy(true);
  int recognised = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int row = static_cast<int>(i);
    host_.SetRowProgress(row, 20);
    const CardPictureResult result = Invoice_FileSaveTo(pictures[i], cardKind, row);
    if (result.recognised) {
      ++recognised;
      lastText_ = result.text;
      host_.SetRowProgress(row, 100);
      history_.WriteIniHistoryFile(OcrModeName(kInvoiceOcr), pictures[i], result.outputPath);
      usage_.Raise(CardUsageKey(cardKind));
    } else {
      host_.SetRowProgress(row, kRowFailed);
      LOG4CPLUS_INFO(Log(), "票证识别失败,文件的名字" << WideToUtf8(pictures[i]));
    }
    host_.SetRowText(row, lastText_);
  }
  host_.SetRunBusy(false);
  return recognised;
}

CardPictureResult CCardRecognition::Invoice_FileSaveTo(const std::wstring& path, int cardKind, int row) {
  CardPictureResult result;
  // Whatever output type is chosen, a card is written as text.
  result.outputPath = host_.GetSave_To_FilePathName(path, OUT_TXT);
  if (result.outputPath.empty()) {
    LOG4CPLUS_INFO(Log(), "保存路径为空：" << WideToUtf8(result.outputPath));
    return result;
  }
  if (row >= 0) host_.SetRowOutput(row, result.outputPath);
  // A kind that is not one of the ten has nothing to recognise with; calling
  // that a success would record an output that was never written.
  const CardKind* kind = FindCardKind(cardKind);
  if (!kind) return result;
  result.recognised = (this->*kind->format)(path) == 0;
  if (result.recognised) result.text = formattedText_;
  return result;
}

int CCardRecognition::FormatCard(CardFormatCall member, const std::wstring& path) {
  // The table names the kind each member formats: the members hold no code of their own.
  const CardKind* kind = nullptr;
  for (const CardKind& each : CardKinds())
    if (each.format == member) kind = &each;
  if (!kind) return -1;
  if (path.empty()) {
    LOG4CPLUS_INFO(Log(), "识别路径为空：" << WideToUtf8(path));
    return -1;
  }
  std::vector<tagScShape> blocks;
  std::wstring picture = path;
  if (recognizer_.RecogniseCard(*kind, picture, blocks) != 0) {
    LOG4CPLUS_INFO(Log(), "网络获取图片上的文字失败，图片路径：" << WideToUtf8(path));
    return -1;
  }
  const std::string lines = FormatCardLines(*kind, blocks);
  const std::wstring output = host_.GetSave_To_FilePathName(path, OUT_TXT);
  // A text file that cannot be written is a failed picture: nothing would
  // stand behind the row's open buttons or the history record.
  if (output.empty() || WriteOutputFile(output, lines) != OutputFailure::None) {
    LOG4CPLUS_INFO(Log(), "保存文件失败：" << WideToUtf8(output));
    return -1;
  }
  formattedText_ = AnsiToWide(lines);
  host_.SetShowEditText(path, formattedText_);
  return 0;
}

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
