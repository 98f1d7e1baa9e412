// Replies as the service may send them, good and bad, through the real transport: each
// gives the documented code, no crash and no hang, and leaves the caller's blocks alone on
// failure.
#include "ScribonHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace scribon_test;

namespace {

struct ExpectedBlock {
  std::string text;  // UTF-8; compared as GBK
  int left, top, right, bottom, groupId;
};

struct ReplyCase {
  const char* name;
  const char* call;
  std::string reply;  // UTF-8, as the service sends it
  int code;
  std::vector<ExpectedBlock> blocks;
};

std::string Words(const std::string& words) {
  return R"({"code":200,"data":{"words_result":[{"words":)" + words +
         R"(,"location":{"left":10,"top":20,"width":30,"height":40}}]}})";
}

const std::vector<ReplyCase> kReplies = {
    {"no words", "GetText_BD", R"({"code":200,"data":{"words_result":[]}})", 0, {}},
    {"box from location", "GetText_BD", Words(R"("Total 486.50")"), 0, {{"Total 486.50", 10, 20, 40, 60, 0}}},
    // 乗 is 81 5C in GBK: a backslash as second byte must not disturb the parse.
    {"gbk second byte 5c", "GetText_BD", Words(R"("乗車券 淺 籠")"), 0, {{"乗車券 淺 籠", 10, 20, 40, 60, 0}}},
    {"escaped characters", "GetText_BD", Words(R"("\u4e58\u8f66")"), 0, {{"乘车", 10, 20, 40, 60, 0}}},
    {"comments tolerated", "GetText_BD", "// reply\n" + Words(R"("a")"), 0, {{"a", 10, 20, 40, 60, 0}}},
    {"number as words", "GetText_BD", Words("17"), 0, {{"17", 10, 20, 40, 60, 0}}},
    // An error reply is a refusal (7), told apart from a reply that cannot be used (8); a
    // picture the service cannot decode is the picture's fault (3).
    {"service error", "GetText_BD", R"({"code":500,"data":{"errcode":17}})", 7, {}},
    {"signature refused", "GetText_BD", R"({"code":403,"msg":"sign check failed","data":{"errcode":216015}})", 7, {}},
    {"error without data", "GetText_BD", R"({"code":500})", 7, {}},
    {"picture not decoded", "GetText_BD", R"({"code":400,"data":{"errcode":216201}})", 3, {}},
    {"code missing", "GetText_BD", R"({"data":{"words_result":[]}})", 8, {}},
    {"no words_result", "GetText_BD", R"({"code":200,"data":{}})", 8, {}},
    {"not json", "GetText_BD", "<html>502</html>", 8, {}},
    {"empty", "GetText_BD", "", 8, {}},
    {"code as text", "GetText_BD", R"({"code":"200","data":{"words_result":[]}})", 8, {}},
    {"data as text", "GetText_BD", R"({"code":200,"data":"x"})", 8, {}},
    {"words_result as object", "GetText_BD", R"({"code":200,"data":{"words_result":{}}})", 8, {}},
    {"words as object", "GetText_BD", Words(R"({"a":1})"), 8, {}},
    {"location as text", "GetText_BD", R"({"code":200,"data":{"words_result":[{"words":"a","location":"x"}]}})", 8, {}},
    {"top level array", "GetText_BD", "[1,2]", 8, {}},
    {"box of negative size", "GetText_BD",
     R"({"code":200,"data":{"words_result":[{"words":"a","location":{"left":10,"top":10,"width":-20,"height":5}}]}})",
     8, {}},
    // Edges no picture reaches are cut to 2^24, where the windows cut them to the picture;
    // the text is kept.
    {"box past the int range", "GetText_BD",
     R"({"code":200,"data":{"words_result":[{"words":"a","location":{"left":2147483647,"top":0,"width":5,"height":5}}]}})",
     0, {{"a", 16777216, 0, 16777216, 5, 0}}},
    {"box far outside", "GetText_BD",
     R"({"code":200,"data":{"words_result":[{"words":"a","location":{"left":0,"top":-2000000000,"width":1,"height":1}}]}})",
     0, {{"a", 0, -16777216, 1, -16777216, 0}}},
    {"frame corner past the int range", "GetText_JK",
     R"({"code":200,"data":{"result":[{"content":"a","frame":["99999999999,5","x","6,7","y"]}]}})", 0,
     {{"a", 16777216, 5, 6, 7, 0}}},
    {"frames", "GetText_JK",
     R"({"code":200,"data":{"result":[{"content":"甲","groupID":3,"frame":["12,34","x","56,78","y"]},)"
     R"({"content":"乙","groupID":4,"frame":["1234","x","56,78","y"]},{"content":"丙","frame":["5,6","x","78","y"]}]}})",
     0,
     {{"甲", 12, 34, 56, 78, 3}, {"乙", 0, 0, 0, 0, 4}, {"丙", 5, 6, 0, 0, 0}}},
    {"second endpoint error", "GetText_JK", R"({"code":403,"data":{"result":[]}})", 7, {}},
    {"card fields empty", "IDCard_Back", R"({"data":{"words_result":{}}})", 0,
     {{"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"card error still read", "Quota_Invoice", R"({"code":500,"data":{"words_result":{"invoice_code":12,"invoice_rate":true}}})", 0,
     {{"12", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"true", 0, 0, 0, 0, 0}}},
    {"card without data", "BankCard", R"({"code":200})", 8, {}},
    {"card error without fields", "BankCard", R"({"code":500,"data":{"errcode":282000}})", 7, {}},
    {"card picture not decoded", "Vat_Invoice", R"({"code":400,"data":{"errcode":216201}})", 3, {}},
    {"card fields as array", "Train_Ticket", R"({"data":{"words_result":[]}})", 8, {}},
    {"card fields null", "Train_Ticket", R"({"data":{"words_result":null}})", 8, {}},
    {"card fields as text", "Quota_Invoice", R"({"data":{"words_result":"12"}})", 8, {}},
    // One field that cannot be read is left empty; the others are kept.
    {"card value as object", "Quota_Invoice", R"({"data":{"words_result":{"invoice_code":{"x":1},"invoice_number":"7"}}})",
     0, {{"", 0, 0, 0, 0, 0}, {"7", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"card words as array, box of negative width", "IDCard_Back",
     R"({"data":{"words_result":{"签发日期":{"words":["2020"]},)"
     R"("签发机关":{"words":"北京","location":{"left":1,"top":2,"width":-3,"height":4}},)"
     R"("失效日期":{"words":"2030","location":{"left":1,"top":2,"width":3,"height":4}}}}})",
     0, {{"", 0, 0, 0, 0, 0}, {"北京", 0, 0, 0, 0, 0}, {"2030", 1, 2, 4, 6, 0}}},
    {"bank card type absent", "BankCard", R"({"data":{"result":{"bank_card_number":"6222 0212"}}})", 0,
     {{"6222 0212", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"不能识别", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"bank card debit", "BankCard", R"({"data":{"result":{"bank_card_type":1}}})", 0,
     {{"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"借记卡", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"bank card other type", "BankCard", R"({"data":{"result":{"bank_card_type":7}}})", 0,
     {{"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"无", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"bank card type as text", "BankCard", R"({"data":{"result":{"bank_card_type":"2","bank_name":"招商银行"}}})", 0,
     {{"", 0, 0, 0, 0, 0}, {"招商银行", 0, 0, 0, 0, 0}, {"信用卡", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}}},
    {"bank card type as array", "BankCard", R"({"data":{"result":{"bank_card_type":[2],"valid_date":"12/30"}}})", 0,
     {{"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0}, {"12/30", 0, 0, 0, 0, 0}}},
};

TEST(Reply, EachReplyGivesItsCodeAndBlocks) {
  ServicesProcess server;
  server.SetMode("ocr.reply", "canned");
  ProgramFolder program(SettingsFor(server));
  for (const auto& row : kReplies) {
    SCOPED_TRACE(row.name);
    server.SetMode("ocr.canned", row.reply);
    ProbeCall result = program.RunOne(Fixture("one_pixel.png"), row.call);
    EXPECT_EQ(result.code, row.code);
    EXPECT_TRUE(result.sentinelKept);
    ASSERT_EQ(result.blocks.size(), row.blocks.size());
    for (size_t i = 0; i < row.blocks.size(); ++i) {
      const auto& got = result.blocks[i];
      const auto& want = row.blocks[i];
      EXPECT_EQ(got.text, Gbk(want.text));
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.right, want.right);
      EXPECT_EQ(got.bottom, want.bottom);
      EXPECT_EQ(got.groupId, want.groupId);
    }
  }
}

// A reply past 4 MiB cannot be used and is not parsed; one text is kept to 4096 bytes of
// UTF-8, cut where a character starts, and ends in "…" to show that it was cut. The
// replies go through a file: they are too long for the service's control address.
TEST(Reply, RepliesAndTextsBeyondTheirBoundsAreRefusedOrCut) {
  struct BoundCase {
    const char* name;
    std::string unit;  // UTF-8, repeated `count` times as the one block's words
    size_t count;
    int code;
    size_t kept;  // units in the block read
    const char* end;  // after them
  };
  const BoundCase kCases[] = {
      {"text of exactly the bound", "a", 4096, 0, 4096, ""},
      {"text one byte past it", "a", 4097, 0, 4096, "…"},
      {"three-byte characters cut at a start", "乗", 5000, 0, 1365, "…"},
      {"reply past the cap", "乗", 1500000, 8, 0, ""},
  };
  ServicesProcess server;
  ScratchFolder scratch;
  server.SetMode("ocr.reply", "canned");
  ProgramFolder program(SettingsFor(server));
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    std::string words;
    for (size_t i = 0; i < row.count; ++i) words += row.unit;
    const std::string file = scratch.path() + "/reply.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << Words('"' + words + '"');
    server.SetMode("ocr.canned_file", file);
    ProbeCall result = program.RunOne(Fixture("one_pixel.png"), "GetText_BD");
    EXPECT_EQ(result.code, row.code);
    if (row.code != 0) continue;
    std::string kept;
    for (size_t i = 0; i < row.kept; ++i) kept += row.unit;
    kept += row.end;
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].text, Gbk(kept));
    // A cut text is logged with its length.
    const std::string length = std::to_string(row.count * row.unit.size());
    const bool logged = result.log.size() == 1 && result.log[0].find("a text of " + length + " bytes cut") != std::string::npos;
    EXPECT_EQ(logged, *row.end != '\0');
  }
}

// A reply that never comes: the connection cut without an answer, or a server that stays
// silent past the transfer's time limit. Either way the call ends with 6.
TEST(Reply, ReplyThatNeverComesEndsWithSix) {
  struct SilentCase {
    const char* name;
    const char* delay;
    std::map<std::string, std::string> environment;
  };
  const SilentCase kCases[] = {
      {"connection cut", "200", {}},
      {"silent past the time limit", "20000", {{"WEBREQ_TIMEOUT_MS", "800"}}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    ServicesProcess server;
    server.SetMode("ocr.reply", "none");
    server.SetMode("ocr.delay_ms", row.delay);
    ProgramFolder program(SettingsFor(server));
    auto results = program.Run(Fixture("one_pixel.png"), {"GetText_BD", "IDCard_Front"}, row.environment);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
      EXPECT_EQ(result.code, 6);
      EXPECT_TRUE(result.blocks.empty());
    }
  }
}

TEST(Reply, NoServiceListeningEndsWithSix) {
  ProgramFolder program("[ocr]\nurl=http://127.0.0.1:1\n");
  EXPECT_EQ(program.RunOne(Fixture("one_pixel.png"), "GetText_BD").code, 6);
}

TEST(Reply, WithoutTheHttpLibraryNothingIsSent) {
  ServicesProcess server;
  server.SetMode("ocr.record", "1");
  ProgramFolder program(SettingsFor(server));
  std::filesystem::remove(program.path() + "/webreq.so");
  EXPECT_EQ(program.RunOne(Fixture("one_pixel.png"), "GetText_BD").code, 6);
  EXPECT_TRUE(server.Records().empty());
}

}  // namespace
