// Cards, tickets and invoices: each kind posts the picture to its endpoint and returns one
// block per field of its fixed key list, so the program can label the blocks by position.
#include "CommonUtilities.h"
#include "RecognitionRequest.h"
#include "ServiceLog.h"
#include "ocrclient/PubData.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace PubData {
namespace {

using scribon::MemberOf;

enum class FieldShape {
  WordsWithBox,  // {"words": text, "location": box}
  WordsOnly,     // {"words": text}; the box stays zeros
  Value,         // the value itself; the box stays zeros
};

struct CardKind {
  const char* endpoint;
  const char* extraField;   // appended after the picture, or ""
  const char* replyObject;  // the member of "data" that holds the fields
  FieldShape shape;
  std::vector<const char*> keys;  // UTF-8, in block order
};

// The bank card's type comes as a number and is shown as a word.
constexpr const char* kBankCardTypeKey = "bank_card_type";

const CardKind kIdCardFront = {"/api/ocr/b/idcard", "&idCardSide=front", "words_result", FieldShape::WordsWithBox,
                               {"姓名", "性别", "民族", "出生", "住址", "公民身份号码"}};
const CardKind kIdCardBack = {"/api/ocr/b/idcard", "&idCardSide=back", "words_result", FieldShape::WordsWithBox,
                              {"签发日期", "签发机关", "失效日期"}};
const CardKind kBankCard = {"/api/ocr/b/bankcard", "", "result", FieldShape::Value,
                            {"bank_card_number", "bank_name", kBankCardTypeKey, "valid_date"}};
const CardKind kBusinessLicense = {"/api/ocr/b/businessLicense", "", "words_result", FieldShape::WordsWithBox,
                                   {"单位名称", "类型", "法人", "地址", "有效期", "证件编号", "社会信用代码"}};
const CardKind kVehicleLicense = {"/api/ocr/b/vehicleLicense", "", "words_result", FieldShape::WordsOnly,
                                  {"号牌号码", "车辆类型", "所有人", "住址", "使用性质", "品牌型号", "车辆识别代号",
                                   "发动机号码", "注册日期", "发证日期"}};
const CardKind kDrivingLicense = {"/api/ocr/b/drivingLicense", "", "words_result", FieldShape::WordsOnly,
                                  {"证号", "姓名", "性别", "国籍", "住址", "出生日期", "初次领证日期", "准驾车型",
                                   "有效起始日期", "有效期限"}};
const CardKind kTrainTicket = {"/api/ocr/b/trainTicket", "", "words_result", FieldShape::Value,
                               {"ticket_num", "train_num", "starting_station", "destination_station", "date", "name",
                                "seat_category", "ticket_rates"}};
const CardKind kTaxiReceipt = {"/api/ocr/b/taxiReceipt", "", "words_result", FieldShape::Value,
                               {"Date", "Fare", "InvoiceCode", "InvoiceNum", "TaxiNum", "Time", "FuelOilSurcharge",
                                "CallServiceSurcharge"}};
const CardKind kVatInvoice = {"/api/ocr/b/vatInvoice", "", "words_result", FieldShape::Value,
                              {"InvoiceType", "InvoiceCode", "InvoiceNum", "InvoiceDate", "PurchaserName",
                               "PurchaserRegisterNum", "PurchaserAddress", "PurchaserBank", "Password", "TotalAmount",
                               "TotalTax", "AmountInWords", "AmountInFiguers", "SellerName", "SellerRegisterNum",
                               "SellerAddress", "SellerBank", "Remarks", "Payee", "Checker", "NoteDrawer"}};
const CardKind kQuotaInvoice = {"/api/ocr/b/quotaInvoice", "", "words_result", FieldShape::Value,
                                {"invoice_code", "invoice_number", "invoice_rate"}};

std::string BankCardTypeText(int type) {
  switch (type) {
    case 0: return Utf8ToAcp("不能识别");
    case 1: return Utf8ToAcp("借记卡");
    case 2: return Utf8ToAcp("信用卡");
    default: return Utf8ToAcp("无");
  }
}

// The type is a number; some replies send it as the text of one.
int BankCardType(const Json::Value& value) {
  if (value.isString()) {
    const std::string text = value.asString();
    char* end = nullptr;
    const long type = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && type >= INT_MIN && type <= INT_MAX) return static_cast<int>(type);
  }
  return scribon::IntegerOf(value);
}

// One field that cannot be read costs only itself: its text stays empty, or its box
// zeros (the program writes no card box), and the log says why.
void ReadPart(const char* key, const char* part, const std::function<void()>& read) {
  try {
    read();
  } catch (const scribon::ReplyShapeError& error) {
    scribon::LogReplyProblem(std::string("card field ") + key + " " + part + " left out: " + error.what);
  }
}

tagScShape ReadField(const CardKind& kind, const char* key, const Json::Value& fields) {
  const Json::Value& value = MemberOf(fields, key);
  tagScShape block;
  if (std::string(key) == kBankCardTypeKey) {
    ReadPart(key, "text", [&] { block.text = BankCardTypeText(BankCardType(value)); });
  } else if (kind.shape == FieldShape::Value) {
    ReadPart(key, "text", [&] { block.text = scribon::AnsiText(value); });
  } else {
    ReadPart(key, "text", [&] { block.text = scribon::AnsiText(MemberOf(value, "words")); });
    if (kind.shape == FieldShape::WordsWithBox)
      ReadPart(key, "box", [&] { scribon::ReadLocation(MemberOf(value, "location"), block); });
  }
  return block;
}

// The reply's "code" is not looked at: an error reply that still holds the fields is read
// like any other, one without them is a failure.
int RecognizeCard(const CardKind& kind, std::wstring& picturePath, std::vector<tagScShape>& blocks) {
  auto body = [&kind](const scribon::EncodedPicture& picture) { return "image=" + picture.encoded + kind.extraField; };
  auto read = [&kind](const Json::Value& reply) -> std::optional<std::vector<tagScShape>> {
    const Json::Value& fields = MemberOf(MemberOf(reply, "data"), kind.replyObject);
    if (!fields.isObject()) return std::nullopt;
    std::vector<tagScShape> found;
    for (const char* key : kind.keys) found.push_back(ReadField(kind, key, fields));
    return found;
  };
  return scribon::RunRecognition(picturePath, {kind.endpoint, body, read}, blocks);
}

}  // namespace

int CPubData::GetText_BD_IDCard_Front(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kIdCardFront, path, blocks); }
int CPubData::GetText_BD_IDCard_Back(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kIdCardBack, path, blocks); }
int CPubData::GetText_BD_BankCard(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kBankCard, path, blocks); }
int CPubData::GetText_BD_Business_Bicense(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kBusinessLicense, path, blocks); }
int CPubData::GetText_BD_Vehicle_License(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kVehicleLicense, path, blocks); }
int CPubData::GetText_BD_Driving_License(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kDrivingLicense, path, blocks); }
int CPubData::GetText_BD_Train_Ticket(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kTrainTicket, path, blocks); }
int CPubData::GetText_BD_Taxi_Receipt(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kTaxiReceipt, path, blocks); }
int CPubData::GetText_BD_Vat_Invoice(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kVatInvoice, path, blocks); }
int CPubData::GetText_BD_Quota_Invoice(std::wstring& path, std::vector<tagScShape>& blocks) { return RecognizeCard(kQuotaInvoice, path, blocks); }

}  // namespace PubData
