// The ten card, ticket and invoice kinds as one table: for a picture whose fields the
// stand-in service knows by its digest, each kind returns one block per key, in order, with
// a box only where the kind reports one.
#include "ScribonHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace scribon_test;

namespace {

enum class Box { FromLocation, Zeros };

struct CardKindCase {
  const char* call;
  Box box;
  std::vector<std::string> keys;
};

const std::vector<CardKindCase> kKinds = {
    {"IDCard_Front", Box::FromLocation, {"姓名", "性别", "民族", "出生", "住址", "公民身份号码"}},
    {"IDCard_Back", Box::FromLocation, {"签发日期", "签发机关", "失效日期"}},
    {"BankCard", Box::Zeros, {"bank_card_number", "bank_name", "bank_card_type", "valid_date"}},
    {"Business_Bicense", Box::FromLocation, {"单位名称", "类型", "法人", "地址", "有效期", "证件编号", "社会信用代码"}},
    {"Vehicle_License", Box::Zeros,
     {"号牌号码", "车辆类型", "所有人", "住址", "使用性质", "品牌型号", "车辆识别代号", "发动机号码", "注册日期", "发证日期"}},
    {"Driving_License", Box::Zeros,
     {"证号", "姓名", "性别", "国籍", "住址", "出生日期", "初次领证日期", "准驾车型", "有效起始日期", "有效期限"}},
    {"Train_Ticket", Box::Zeros,
     {"ticket_num", "train_num", "starting_station", "destination_station", "date", "name", "seat_category", "ticket_rates"}},
    {"Taxi_Receipt", Box::Zeros,
     {"Date", "Fare", "InvoiceCode", "InvoiceNum", "TaxiNum", "Time", "FuelOilSurcharge", "CallServiceSurcharge"}},
    {"Vat_Invoice", Box::Zeros,
     {"InvoiceType", "InvoiceCode", "InvoiceNum", "InvoiceDate", "PurchaserName", "PurchaserRegisterNum",
      "PurchaserAddress", "PurchaserBank", "Password", "TotalAmount", "TotalTax", "AmountInWords", "AmountInFiguers",
      "SellerName", "SellerRegisterNum", "SellerAddress", "SellerBank", "Remarks", "Payee", "Checker", "NoteDrawer"}},
    {"Quota_Invoice", Box::Zeros, {"invoice_code", "invoice_number", "invoice_rate"}},
};

bool IsChineseKey(const std::string& key) { return (unsigned char)key[0] >= 0x80; }

// Chinese keys are fields with words and a location; the others plain values. Every value
// is told apart by its key, and the boxes by the key's length.
Json::Value FieldsFixture() {
  Json::Value fixture;
  for (const auto& kind : kKinds) {
    for (const auto& key : kind.keys) {
      if (key == "bank_card_type") {
        fixture[key] = 2;
      } else if (IsChineseKey(key)) {
        fixture[key]["words"] = key + "的值";
        fixture[key]["location"]["left"] = int(key.size());
        fixture[key]["location"]["top"] = 2;
        fixture[key]["location"]["width"] = 30;
        fixture[key]["location"]["height"] = 40;
      } else {
        fixture[key] = key + "-value";
      }
    }
  }
  return fixture;
}

std::string ExpectedText(const std::string& key) {
  if (key == "bank_card_type") return Gbk("信用卡");
  return IsChineseKey(key) ? Gbk(key + "的值") : key + "-value";
}

TEST(CardKinds, EachKindReturnsItsFieldsInOrder) {
  // Registered in the service's data folder under the picture's digest.
  ScratchFolder data;
  std::string picture = Fixture("one_pixel.png");
  std::filesystem::create_directory(data / "ocr");
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;
  WriteFile(data / ("ocr/" + Md5Hex(ReadFile(picture)) + ".json"), Json::writeString(writer, FieldsFixture()));
  ServicesProcess server(data.path());
  ProgramFolder program(SettingsFor(server));
  std::vector<std::string> calls;
  for (const auto& kind : kKinds) calls.push_back(kind.call);
  auto results = program.Run(picture, calls);

  ASSERT_EQ(results.size(), kKinds.size());
  for (size_t k = 0; k < kKinds.size(); ++k) {
    const auto& kind = kKinds[k];
    const auto& result = results[k];
    SCOPED_TRACE(kind.call);
    ASSERT_EQ(result.code, 0);
    EXPECT_TRUE(result.sentinelKept);
    ASSERT_EQ(result.blocks.size(), kind.keys.size());
    for (size_t i = 0; i < kind.keys.size(); ++i) {
      const auto& block = result.blocks[i];
      const auto& key = kind.keys[i];
      EXPECT_EQ(block.text, ExpectedText(key)) << key;
      EXPECT_EQ(block.groupId, 0);
      if (kind.box == Box::FromLocation) {
        EXPECT_EQ(block.left, int(key.size()));
        EXPECT_EQ(block.top, 2);
        EXPECT_EQ(block.right, int(key.size()) + 30);
        EXPECT_EQ(block.bottom, 42);
      } else {
        EXPECT_EQ(block.left | block.top | block.right | block.bottom, 0) << key;
      }
    }
  }
  EXPECT_TRUE(program.TempFilesLeft().empty());
}

}  // namespace
