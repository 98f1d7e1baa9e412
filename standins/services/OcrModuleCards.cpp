#include "OcrModuleCards.h"

#include "common/EditDistance.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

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

// Where a field's label stands in a recognised line, in characters of that line.
struct LabelSpot {
  const CardField* field;
  size_t line;
  size_t start;
  size_t end;
};

bool IsSeparator(wchar_t c) { return c == L' ' || c == L':' || c == L'：' || c == L'\t'; }

std::vector<std::wstring> LabelsOf(const CardField& field) {
  std::vector<std::wstring> labels;
  for (const char* label : field.labels) labels.push_back(Utf8ToWide(label));
  if (labels.empty()) labels.push_back(Utf8ToWide(field.key));
  return labels;
}

bool Overlaps(const std::vector<LabelSpot>& spots, size_t line, size_t start, size_t end) {
  return std::any_of(spots.begin(), spots.end(),
                     [&](const LabelSpot& spot) { return spot.line == line && spot.start < end && start < spot.end; });
}

// The labels of every field of the kind, printed as they are, the first label of a field
// that occurs anywhere winning.
std::vector<LabelSpot> ExactSpots(const CardKind& kind, const std::vector<std::wstring>& lines) {
  std::vector<LabelSpot> spots;
  for (const auto& field : kind.fields) {
    bool found = false;
    for (const auto& label : LabelsOf(field)) {
      for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t at = lines[i].find(label); at != std::wstring::npos; at = lines[i].find(label, at + 1)) {
          spots.push_back({&field, i, at, at + label.size()});
          found = true;
        }
      }
      if (found) break;
    }
  }
  return spots;
}

// A label read with one character wrong, missing or extra. A window of the line counts as
// the label only when it is no exact label of another field and no nearer to any other
// label still unfound, since several labels of a kind differ in one character (发票代码
// and 发票号码, 合计金额 and 合计税额). Two-character labels are only trusted where a
// label starts, at the head of the line or after a separator, and only with one character
// replaced: one right character alone says little in the middle of a value.
std::optional<LabelSpot> DamagedSpot(const CardKind& kind, const CardField& field, const std::vector<std::wstring>& lines,
                                     const std::vector<LabelSpot>& exact) {
  std::vector<std::wstring> rivals;
  for (const auto& other : kind.fields) {
    bool found = std::any_of(exact.begin(), exact.end(), [&](const LabelSpot& spot) { return spot.field == &other; });
    if (&other == &field || found) continue;
    for (auto& label : LabelsOf(other)) rivals.push_back(std::move(label));
  }
  for (const auto& label : LabelsOf(field)) {
    if (label.size() < 2) continue;
    const bool shortLabel = label.size() == 2;
    // A replaced character first, so that a window never gives up the label's last
    // character to the value or takes the value's first.
    std::vector<size_t> lengths = {label.size()};
    if (!shortLabel) lengths.insert(lengths.end(), {label.size() + 1, label.size() - 1});
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::wstring& line = lines[i];
      for (size_t at = 0; at < line.size(); ++at) {
        if (shortLabel && at > 0 && !IsSeparator(line[at - 1])) continue;
        for (size_t length : lengths) {
          if (at + length > line.size()) continue;
          std::wstring_view window(line.data() + at, length);
          if (EditDistance(window, std::wstring_view(label)) != 1 || Overlaps(exact, i, at, at + length)) continue;
          bool nearerAnother = std::any_of(rivals.begin(), rivals.end(),
                                           [&](const std::wstring& rival) { return EditDistance(window, std::wstring_view(rival)) <= 1; });
          if (!nearerAnother) return LabelSpot{&field, i, at, at + length};
        }
      }
    }
  }
  return std::nullopt;
}

std::vector<LabelSpot> FindLabels(const CardKind& kind, const std::vector<std::wstring>& lines) {
  std::vector<LabelSpot> spots = ExactSpots(kind, lines);
  const std::vector<LabelSpot> exact = spots;
  for (const auto& field : kind.fields) {
    bool found = std::any_of(exact.begin(), exact.end(), [&](const LabelSpot& spot) { return spot.field == &field; });
    if (found) continue;
    if (auto damaged = DamagedSpot(kind, field, lines, exact)) spots.push_back(*damaged);
  }
  return spots;
}

// The value follows its label on the same line, up to the next label printed there (an
// identity card prints 性别 and 民族 on one line), or else fills the line below, unless
// that line starts with a label of its own.
FoundValue ValueAfter(const LabelSpot& label, const std::vector<LabelSpot>& spots, const std::vector<std::wstring>& lines,
                      const std::vector<RecognizedLine>& recognized) {
  const std::wstring& line = lines[label.line];
  size_t start = label.end;
  while (start < line.size() && IsSeparator(line[start])) ++start;
  size_t end = line.size();
  for (const auto& other : spots) {
    if (other.field != label.field && other.line == label.line && other.start >= label.end) end = std::min(end, other.start);
  }
  while (end > start && IsSeparator(line[end - 1])) --end;
  if (end > start) return {WideToUtf8(line.substr(start, end - start)), &recognized[label.line]};
  size_t below = label.line + 1;
  if (below >= lines.size()) return {};
  bool labelled = std::any_of(spots.begin(), spots.end(), [&](const LabelSpot& spot) {
    return spot.line == below && spot.start == 0 && spot.field != label.field;
  });
  if (labelled) return {"", &recognized[label.line]};
  return {recognized[below].text, &recognized[below]};
}

FoundValue FindField(const CardField& field, const std::vector<LabelSpot>& spots, const std::vector<std::wstring>& lines,
                     const std::vector<RecognizedLine>& recognized) {
  const LabelSpot* first = nullptr;
  for (const auto& spot : spots) {
    if (spot.field == &field && (!first || spot.line < first->line || (spot.line == first->line && spot.start < first->start)))
      first = &spot;
  }
  return first ? ValueAfter(*first, spots, lines, recognized) : FoundValue{};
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
  std::vector<std::wstring> wideLines;
  for (const auto& line : lines) wideLines.push_back(Utf8ToWide(line.text));
  const std::vector<LabelSpot> spots = FindLabels(kind, wideLines);
  Json::Value fields(Json::objectValue);
  for (const auto& field : kind.fields) {
    std::string key = field.key;
    if (fixture.isObject() && fixture.isMember(key)) {
      fields[key] = ShapeValue(kind.shape, fixture[key], nullptr);
    } else if (key == "bank_card_type") {
      fields[key] = BankCardType(lines);
    } else {
      FoundValue found = key == "bank_card_number" ? FindCardNumber(lines) : FindField(field, spots, wideLines, lines);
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
