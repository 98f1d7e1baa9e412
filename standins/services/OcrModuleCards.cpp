#include "OcrModuleCards.h"

#include <algorithm>
#include <cctype>

namespace services {
namespace {

using Shape = CardValueShape;

// A key that is itself the printed label (the Chinese keys) lists no further labels.
const std::vector<CardKind> kCardKinds = {
    {"/api/ocr/b/idcard", "front", "words_result", Shape::WordsAndLocation,
     {{"姓名", {}}, {"性别", {}}, {"民族", {}}, {"出生", {}}, {"住址", {}}, {"公民身份号码", {}}}},
    {"/api/ocr/b/idcard", "back", "words_result", Shape::WordsAndLocation,
     {{"签发日期", {}}, {"签发机关", {}}, {"失效日期", {}}}},
    {"/api/ocr/b/bankcard", nullptr, "result", Shape::PlainValue,
     {{"bank_card_number", {"卡号"}}, {"bank_name", {"银行名称", "发卡行"}}, {"bank_card_type", {}},
      {"valid_date", {"有效期", "VALID THRU"}}}},
    {"/api/ocr/b/businessLicense", nullptr, "words_result", Shape::WordsAndLocation,
     {{"单位名称", {"名称"}}, {"类型", {}}, {"法人", {"法定代表人"}}, {"地址", {"住所"}}, {"有效期", {"营业期限"}},
      {"证件编号", {"注册号"}}, {"社会信用代码", {"统一社会信用代码"}}}},
    {"/api/ocr/b/vehicleLicense", nullptr, "words_result", Shape::WordsAndLocation,
     {{"号牌号码", {}}, {"车辆类型", {}}, {"所有人", {}}, {"住址", {}}, {"使用性质", {}}, {"品牌型号", {}},
      {"车辆识别代号", {}}, {"发动机号码", {}}, {"注册日期", {}}, {"发证日期", {}}}},
    {"/api/ocr/b/drivingLicense", nullptr, "words_result", Shape::WordsAndLocation,
     {{"证号", {}}, {"姓名", {}}, {"性别", {}}, {"国籍", {}}, {"住址", {}}, {"出生日期", {}}, {"初次领证日期", {}},
      {"准驾车型", {}}, {"有效起始日期", {}}, {"有效期限", {}}}},
    {"/api/ocr/b/trainTicket", nullptr, "words_result", Shape::PlainValue,
     {{"ticket_num", {"票号"}}, {"train_num", {"车次"}}, {"starting_station", {"始发站", "出发站"}},
      {"destination_station", {"终点站", "到达站"}}, {"date", {"日期"}}, {"name", {"姓名"}},
      {"seat_category", {"座位类别", "席别"}}, {"ticket_rates", {"票价"}}}},
    {"/api/ocr/b/taxiReceipt", nullptr, "words_result", Shape::PlainValue,
     {{"Date", {"日期"}}, {"Fare", {"金额", "实收金额"}}, {"InvoiceCode", {"发票代码"}}, {"InvoiceNum", {"发票号码"}},
      {"TaxiNum", {"车号"}}, {"Time", {"时间", "上车"}}, {"FuelOilSurcharge", {"燃油附加费"}},
      {"CallServiceSurcharge", {"电召费"}}}},
    {"/api/ocr/b/vatInvoice", nullptr, "words_result", Shape::PlainValue,
     {{"InvoiceType", {"发票类型"}}, {"InvoiceCode", {"发票代码"}}, {"InvoiceNum", {"发票号码"}},
      {"InvoiceDate", {"开票日期"}}, {"PurchaserName", {"购买方名称"}}, {"PurchaserRegisterNum", {"购买方纳税人识别号"}},
      {"PurchaserAddress", {"购买方地址"}}, {"PurchaserBank", {"购买方开户行"}}, {"Password", {"密码区"}},
      {"TotalAmount", {"合计金额"}}, {"TotalTax", {"合计税额"}}, {"AmountInWords", {"价税合计(大写)", "大写"}},
      {"AmountInFiguers", {"小写"}}, {"SellerName", {"销售方名称"}}, {"SellerRegisterNum", {"销售方纳税人识别号"}},
      {"SellerAddress", {"销售方地址"}}, {"SellerBank", {"销售方开户行"}}, {"Remarks", {"备注"}},
      {"Payee", {"收款人"}}, {"Checker", {"复核"}}, {"NoteDrawer", {"开票人"}}}},
    {"/api/ocr/b/quotaInvoice", nullptr, "words_result", Shape::PlainValue,
     {{"invoice_code", {"发票代码"}}, {"invoice_number", {"发票号码"}}, {"invoice_rate", {"金额"}}}},
};

struct FoundValue {
  std::string text;
  const RecognizedLine* line = nullptr;
};

// Separators printed between a label and its value.
std::string StripSeparators(std::string text) {
  static const std::vector<std::string> kSeparators = {" ", ":", "：", "\t"};
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const auto& separator : kSeparators) {
      if (text.compare(0, separator.size(), separator) == 0) {
        text.erase(0, separator.size());
        stripped = true;
      }
    }
  }
  return text;
}

FoundValue FindByLabel(const std::vector<RecognizedLine>& lines, const std::string& label) {
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t at = lines[i].text.find(label);
    if (at == std::string::npos) continue;
    std::string rest = StripSeparators(lines[i].text.substr(at + label.size()));
    if (!rest.empty()) return {rest, &lines[i]};
    // The value printed on the line below its label.
    if (i + 1 < lines.size()) return {lines[i + 1].text, &lines[i + 1]};
  }
  return {};
}

FoundValue FindField(const std::vector<RecognizedLine>& lines, const CardField& field) {
  std::vector<std::string> labels(field.labels.begin(), field.labels.end());
  if (labels.empty()) labels.push_back(field.key);
  for (const auto& label : labels) {
    FoundValue found = FindByLabel(lines, label);
    if (found.line) return found;
  }
  return {};
}

// Bank cards print their number without a label: the line with the longest run of digits.
FoundValue FindCardNumber(const std::vector<RecognizedLine>& lines) {
  FoundValue best;
  size_t bestDigits = 0;
  for (const auto& line : lines) {
    size_t digits = std::count_if(line.text.begin(), line.text.end(), [](char c) { return std::isdigit((unsigned char)c); });
    if (digits >= 12 && digits > bestDigits) {
      bestDigits = digits;
      best = {line.text, &line};
    }
  }
  return best;
}

int BankCardType(const std::vector<RecognizedLine>& lines) {
  for (const auto& line : lines) {
    if (line.text.find("信用卡") != std::string::npos || line.text.find("CREDIT") != std::string::npos) return 2;
    if (line.text.find("借记卡") != std::string::npos || line.text.find("DEBIT") != std::string::npos) return 1;
  }
  return 0;
}

Json::Value Location(const RecognizedLine* line) {
  Json::Value location;
  location["left"] = line ? line->left : 0;
  location["top"] = line ? line->top : 0;
  location["width"] = line ? line->width : 0;
  location["height"] = line ? line->height : 0;
  return location;
}

Json::Value ShapeValue(CardValueShape shape, const Json::Value& value, const RecognizedLine* line) {
  if (shape == Shape::PlainValue || value.isObject()) return value;
  Json::Value words;
  words["words"] = value;
  words["location"] = Location(line);
  return words;
}

}  // namespace

const std::vector<CardKind>& CardKinds() { return kCardKinds; }

std::vector<const CardKind*> CardKindsAt(const std::string& path) {
  std::vector<const CardKind*> kinds;
  for (const auto& kind : kCardKinds)
    if (path == kind.path) kinds.push_back(&kind);
  return kinds;
}

Json::Value BuildCardReply(const CardKind& kind, const std::vector<RecognizedLine>& lines, const Json::Value& fixture) {
  Json::Value fields(Json::objectValue);
  for (const auto& field : kind.fields) {
    std::string key = field.key;
    if (fixture.isObject() && fixture.isMember(key)) {
      fields[key] = ShapeValue(kind.shape, fixture[key], nullptr);
    } else if (key == "bank_card_type") {
      fields[key] = BankCardType(lines);
    } else {
      FoundValue found = key == "bank_card_number" ? FindCardNumber(lines) : FindField(lines, field);
      fields[key] = ShapeValue(kind.shape, found.text, found.line);
    }
  }
  Json::Value reply;
  reply["code"] = 200;
  reply["msg"] = "success";
  reply["data"][kind.replyObject] = fields;
  reply["data"]["words_result_num"] = int(kind.fields.size());
  return reply;
}

}  // namespace services
