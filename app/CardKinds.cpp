/*
 * Ties each card kind's code to a skin button, a CPubData recognition member and a list of field
 * labels, all in one static table. Both lookups walk that table and return pointers to its rows,
 * so a caller can go from a code or a clicked button to everything known about the kind.
 * FormatCardLines then joins a row's labels with recognised blocks purely by position.
 */
#include "CardKinds.h"

#include "platform/codepage.h"

using PubData::CPubData;

const std::vector<CardKindInfo>& CardKindTable() {
  // Built on the first call and const from then on, so the row pointers handed out below stay
  // valid. Within a row the label order is significant: moving a label moves it to another block's
  // text.
  static const std::vector<CardKindInfo> table = {
      {6, L"btn_idcardfront", &CPubData::GetText_BD_IDCard_Front,
       {L"姓名:", L"性别:", L"民族:", L"出生日期:", L"住址:", L"公民身份证号码:"}},
      {7, L"btn_idcardback", &CPubData::GetText_BD_IDCard_Back, {L"签发日期:", L"签发机关:", L"失效日期:"}},
      {8, L"btn_bankcard", &CPubData::GetText_BD_BankCard,
       {L"银行卡号:", L"银行名称:", L"银行卡类型:", L"有效期至（月/年）:"}},
      {9, L"btn_business", &CPubData::GetText_BD_Business_Bicense,
       {L"单位名称:", L"类型:", L"法人:", L"地址:", L"有效期至:", L"证件编号:", L"社会信用代码:"}},
      {10, L"btn_driving", &CPubData::GetText_BD_Driving_License,
       {L"证号:", L"姓名:", L"性别:", L"国籍:", L"住址:", L"出生日期:", L"初次领证日期:", L"准驾车型:",
        L"有效起始日期:", L"有效期限:"}},
      {11, L"btn_vehicle", &CPubData::GetText_BD_Vehicle_License,
       {L"号牌号码:", L"车辆类型:", L"所有人:", L"住址:", L"使用性质:", L"品牌型号:", L"车辆识别代号:",
        L"发动机号码:", L"注册日期:", L"发证日期:"}},
      {12, L"btn_ticket", &CPubData::GetText_BD_Train_Ticket,
       {L"车票编号:", L"车次:", L"始发站:", L"终点站:", L"出发时间:", L"乘客姓名:", L"席别:", L"车票金额:"}},
      {13, L"btn_taxi", &CPubData::GetText_BD_Taxi_Receipt,
       {L"日期:", L"金额:", L"发票代号:", L"发票号码:", L"车牌号:", L"上下车时间:", L"燃油附加费:",
        L"叫车服务费:"}},
      {14, L"btn_vatinvoice", &CPubData::GetText_BD_Vat_Invoice,
       {L"发票种类名称:", L"发票代码:", L"发票号码:", L"开票日期:", L"购货方名称:", L"购货方纳税人识别号:",
        L"购货方地址电话:", L"购货方开户行及账号:", L"密码区:", L"合计金额:", L"合计税额:", L"价税合计(大写):",
        L"价税合计(小写):", L"销货方名称:", L"销货方纳税人识别号:", L"销货方地址电话:", L"销货方开户行账号:",
        L"备注:", L"收款人:", L"复核人:", L"开票人:"}},
      {15, L"btn_invoice", &CPubData::GetText_BD_Quota_Invoice, {L"发票代号:", L"发票号码:", L"金额:"}},
  };
  return table;
}

const CardKindInfo* FindCardKind(int kind) {
  for (const CardKindInfo& info : CardKindTable()) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

const CardKindInfo* FindCardKindByButton(const std::wstring& button) {
  for (const CardKindInfo& info : CardKindTable()) {
    // std::wstring on the left makes this compare characters, not the two addresses.
    if (button == info.button) return &info;
  }
  return nullptr;
}

std::string FormatCardLines(const CardKindInfo& kind, const std::vector<tagScShape>& blocks) {
  std::string lines;
  for (std::size_t i = 0; i < kind.labels.size(); ++i) {
    lines += WideToAnsi(kind.labels[i]);
    // Blocks beyond the last label are dropped. With three labels and two blocks the result has
    // three lines, the third holding its label alone.
    if (i < blocks.size()) lines += blocks[i].text;
    lines += "\r\n";
  }
  return lines;
}
