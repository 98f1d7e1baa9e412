/*
 * Checks the table of card kinds, looked up by code and by button name, and the text lines that
 * FormatCardLines builds by pairing a kind's labels with recognized blocks in order.
 */
#include <gtest/gtest.h>

#include "recognition/CardKinds.h"
#include "platform/codepage.h"

namespace {

// Block texts are converted to ANSI, as the expected lines are, so both sides compare in the same
// encoding.
tagScShape Block(const char* utf8) {
  tagScShape block;
  block.text = Utf8ToAnsi(utf8);
  return block;
}

}  // namespace

TEST(CardKinds, EveryKindHasItsButtonCallAndLabelCount) {
  const std::pair<int, std::size_t> counts[] = {{6, 6}, {7, 3}, {8, 4}, {9, 7}, {10, 10},
                                                {11, 10}, {12, 8}, {13, 8}, {14, 21}, {15, 3}};
  for (auto [kind, count] : counts) {
    const CardKind* info = FindCardKind(kind);
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_EQ(info->labels.size(), count) << kind;
    // Looking up the kind's own button must lead back to the same entry, which fails if two kinds
    // share a button.
    EXPECT_EQ(FindCardKindByButton(info->button), info);
  }
  // 5 and 16 lie just outside the codes 6 to 15.
  EXPECT_EQ(FindCardKind(5), nullptr);
  EXPECT_EQ(FindCardKind(16), nullptr);
  EXPECT_EQ(FindCardKindByButton("btn_invoice")->code, 15);
  EXPECT_EQ(FindCardKindByButton("btn_vatinvoice")->code, 14);
}

TEST(CardKinds, LinesCarryEveryLabelEvenWithoutItsField) {
  const CardKind& taxi = *FindCardKind(13);
  // Seven blocks for eight labels: the last label must still get its line, with nothing after the
  // colon.
  const std::vector<tagScShape> blocks = {Block("2026-12-17"), Block("23.00"), Block("A1"), Block("B2"),
                                          Block("京A12345"), Block("10:00-10:30"), Block("1.00")};
  const std::string lines = FormatCardLines(taxi, blocks);
  const std::string expected = Utf8ToAnsi(
      "日期:2026-12-17\r\n金额:23.00\r\n发票代号:A1\r\n发票号码:B2\r\n车牌号:京A12345\r\n"
      "上下车时间:10:00-10:30\r\n燃油附加费:1.00\r\n叫车服务费:\r\n");
  EXPECT_EQ(lines, expected);
}
