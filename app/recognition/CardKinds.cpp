/*
 * Holds the table of card, ticket and invoice kinds, with the rules for choosing a kind and
 * presenting its result. An entry ties a numeric code and a button name to two member functions
 * and the labels of its result lines. An entry found by code or button can be passed with the
 * recognised blocks to NoFieldFound and FormatCardLines. ChooseCardKind and KindButtonImage work
 * from their arguments alone.
 */
#include "recognition/CardKinds.h"

#include "platform/codepage.h"
#include "recognition/CardRecognition.h"

using PubData::CPubData;

// Built on the first call and kept to the end of the process, so pointers to its entries stay
// valid. Labels are matched to result blocks by position, so their order must follow that of the
// blocks.
const std::vector<CardKind>& CardKinds() {
  static const std::vector<CardKind> kinds = {
      {6, "btn_idcardfront", &CPubData::GetText_BD_IDCard_Front, "GetText_BD_IDCard_Front",
       &CCardRecognition::GetText_BD_IDCard_Front,
       {"姓名:", "性别:", "民族:", "出生日期:", "住址:", "公民身份证号码:"}},
      {7, "btn_idcardback", &CPubData::GetText_BD_IDCard_Back, "GetText_BD_IDCard_Back",
       &CCardRecognition::GetText_BD_IDCard_Back,
       {"签发日期:", "签发机关:", "失效日期:"}},
      {8, "btn_bankcard", &CPubData::GetText_BD_BankCard, "GetText_BD_BankCard",
       &CCardRecognition::GetText_BD_BankCard,
       {"银行卡号:", "银行名称:", "银行卡类型:", "有效期至（月/年）:"},
       2},
      {9, "btn_business", &CPubData::GetText_BD_Business_Bicense, "GetText_BD_Business_Bicense",
       &CCardRecognition::GetText_BD_Business_Bicense,
       {"单位名称:", "类型:", "法人:", "地址:", "有效期至:", "证件编号:", "社会信用代码:"}},
      {10, "btn_driving", &CPubData::GetText_BD_Driving_License, "GetText_BD_Driving_License",
       &CCardRecognition::GetText_BD_Driving_License,
       {"证号:", "姓名:", "性别:", "国籍:", "住址:", "出生日期:", "初次领证日期:", "准驾车型:", "有效起始日期:",
        "有效期限:"}},
      {11, "btn_vehicle", &CPubData::GetText_BD_Vehicle_License, "GetText_BD_Vehicle_License",
       &CCardRecognition::GetText_BD_Vehicle_License,
       {"号牌号码:", "车辆类型:", "所有人:", "住址:", "使用性质:", "品牌型号:", "车辆识别代号:", "发动机号码:",
        "注册日期:", "发证日期:"}},
      {12, "btn_ticket", &CPubData::GetText_BD_Train_Ticket, "GetText_BD_Train_Ticket",
       &CCardRecognition::GetText_BD_Train_Ticket,
       {"车票编号:", "车次:", "始发站:", "终点站:", "出发时间:", "乘客姓名:", "席别:", "车票金额:"}},
      {13, "btn_taxi", &CPubData::GetText_BD_Taxi_Receipt, "GetText_BD_Taxi_Receipt",
       &CCardRecognition::GetText_BD_Taxi_Receipt,
       {"日期:", "金额:", "发票代号:", "发票号码:", "车牌号:", "上下车时间:", "燃油附加费:", "叫车服务费:"}},
      {14, "btn_vatinvoice", &CPubData::GetText_BD_Vat_Invoice, "GetText_BD_Vat_Invoice",
       &CCardRecognition::GetText_BD_Vat_Invoice,
       {"发票种类名称:", "发票代码:", "发票号码:", "开票日期:", "购货方名称:", "购货方纳税人识别号:",
        "购货方地址电话:", "购货方开户行及账号:", "密码区:", "合计金额:", "合计税额:", "价税合计(大写):",
        "价税合计(小写):", "销货方名称:", "销货方纳税人识别号:", "销货方地址电话:", "销货方开户行账号:", "备注:",
        "收款人:", "复核人:", "开票人:"}},
      {15, "btn_invoice", &CPubData::GetText_BD_Quota_Invoice, "GetText_BD_Quota_Invoice",
       &CCardRecognition::GetText_BD_Quota_Invoice,
       {"发票代号:", "发票号码:", "金额:"}},
  };
  return kinds;
}

const CardKind* FindCardKind(int code) {
  for (const CardKind& kind : CardKinds())
    if (kind.code == code) return &kind;
  // Codes outside the table, such as 5 or 16, end here, so callers have to check for null.
  return nullptr;
}

const CardKind* FindCardKindByButton(const std::string& button) {
  for (const CardKind& kind : CardKinds())
    if (button == kind.button) return &kind;
  return nullptr;
}

// Blank text counts as not found, and an empty block list gives true. The derived block is passed
// over: with derivedBlock 2, text in block 2 alone still gives true, while text in block 0 gives
// false.
bool NoFieldFound(const CardKind& kind, const std::vector<tagScShape>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i)
    if (static_cast<int>(i) != kind.derivedBlock && blocks[i].text.find_first_not_of(" \t\r\n") != std::string::npos)
      return false;
  return true;
}

std::string FormatCardLines(const CardKind& kind, const std::vector<tagScShape>& blocks) {
  std::string lines;
  // The labels set the number of lines: three labels with two blocks give three lines, the last a
  // bare label, and surplus blocks are left out. Labels are converted to ANSI but block text is
  // added as it is, so it must already be in that code page.
  for (size_t i = 0; i < kind.labels.size(); ++i) {
    lines += Utf8ToAnsi(kind.labels[i]);
    if (i < blocks.size()) lines += blocks[i].text;
    lines += "\r\n";
  }
  return lines;
}

CardKindChoice ChooseCardKind(int currentKind, int chosenKind, bool fileListEmpty, bool modeBusy) {
  // Tested before modeBusy, so returning to the current kind's filled list works during a run. An
  // empty list or another kind is refused while busy.
  if (chosenKind == currentKind && !fileListEmpty) return CardKindChoice::ShowList;
  return modeBusy ? CardKindChoice::Refused : CardKindChoice::ClearAndShowPicturePage;
}

std::wstring KindButtonImage(const std::string& button, int state) {
  // For "btn_taxi" and state 2 this gives file='btn_taxi-2.png'.
  return L"file='" + Utf8ToWide(button) + L"-" + std::to_wstring(state) + L".png'";
}
