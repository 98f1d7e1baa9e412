// What the service does, as the user is told it: the real scribon and webreq
// (the probe program) against a zrocr-services process on loopback, each
// behaviour giving its recognition code, the cause the program shows for that
// code, the text kept, and a log line that says what was wrong.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScribonHarness.h"
#include "platform/codepage.h"
#include "recognition/FailureMessages.h"

using namespace scribon_test;

namespace {

constexpr char kNoAnswer[] = "无法连接识别服务，请检查网络后重试!";
constexpr char kRefused[] = "识别服务拒绝了这次请求，请稍后重试!";
constexpr char kUnusable[] = "识别服务的回复无法读取，请稍后重试!";

std::string Words(const std::string& words, const std::string& location = R"({"left":1,"top":2,"width":3,"height":4})") {
  return R"({"code":200,"data":{"words_result":[{"words":)" + words + R"(,"location":)" + location + "}]}}";
}

struct Behaviour {
  const char* name;
  std::map<std::string, std::string> modes;  // besides these, every mode below is reset
  std::string body;                           // canned; through a file, for large ones
  int code;
  const char* cause;               // the message box's text; "" for none
  std::vector<std::string> texts;  // UTF-8
  const char* logged;              // a part of what scribon logs; "" for nothing asked
  std::map<std::string, std::string> environment = {};
  bool nothingListens = false;
};

TEST(ServiceAnswers, EachBehaviourGivesItsCodeCauseAndText) {
  const std::string refusal = R"({"code":403,"data":{"errcode":216015}})";
  const std::string canned = "canned";
  const std::vector<Behaviour> behaviours = {
      {"refusal with status 200", {{"ocr.reply", canned}}, refusal, 7, kRefused, {}, "error reply"},
      {"refusal with status 403", {{"ocr.reply", canned}, {"ocr.canned_status", "403"}}, refusal, 7, kRefused, {},
       "HTTP status 403"},
      {"error page with status 500", {{"ocr.reply", canned}, {"ocr.canned_status", "500"}},
       "<html><body><h1>500 Internal Server Error</h1></body></html>", 7, kRefused, {}, "HTTP status 500"},
      {"reply over the cap", {{"ocr.reply", canned}}, std::string((4 << 20) + 1, ' '), 8, kUnusable, {},
       "larger than 4194304 bytes"},
      {"JSON nested 200,000 deep", {{"ocr.reply", canned}}, std::string(200000, '[') + std::string(200000, ']'), 8,
       kUnusable, {}, "nested deeper"},
      // One bad block does not cost the page.
      {"box at -2^31 and 2^32 wide", {{"ocr.reply", canned}},
       Words(R"("kept")", R"({"left":-2147483648,"top":0,"width":4294967296,"height":5})"), 0, "", {"kept"},
       "cut to -16777216"},
      {"lone surrogate", {{"ocr.reply", canned}}, Words(R"("a\ud800b")"), 0, "", {"a\uFFFDb"}, "U+FFFD"},
      {"escaped NUL", {{"ocr.reply", canned}}, Words(R"("before\u0000after")"), 0, "", {"before\uFFFDafter"}, "U+FFFD"},
      // No answer at all.
      {"connection closed", {{"ocr.reply", "none"}, {"ocr.delay_ms", "100"}}, "", 6, kNoAnswer, {}, ""},
      {"connection refused", {}, "", 6, kNoAnswer, {}, "", {}, true},
      {"stall past the time limit", {{"ocr.reply", "none"}, {"ocr.delay_ms", "20000"}}, "", 6, kNoAnswer, {}, "",
       {{"WEBREQ_TIMEOUT_MS", "800"}}},
  };
  ServicesProcess server;
  ScratchFolder scratch;
  ProgramFolder program(SettingsFor(server));
  ProgramFolder orphan("[ocr]\nurl=http://127.0.0.1:1\n");
  for (const Behaviour& row : behaviours) {
    SCOPED_TRACE(row.name);
    std::map<std::string, std::string> modes = {
        {"ocr.reply", ""}, {"ocr.canned_status", ""}, {"ocr.delay_ms", ""}, {"ocr.canned_file", ""}};
    for (const auto& [name, value] : row.modes) modes[name] = value;
    if (!row.body.empty()) {
      WriteFile(scratch / "reply", row.body);
      modes["ocr.canned_file"] = scratch / "reply";
    }
    for (const auto& [name, value] : modes) server.SetMode(name, value);

    ProgramFolder& folder = row.nothingListens ? orphan : program;
    const ProbeCall call = folder.Run(Fixture("one_pixel.png"), {"GetText_BD"}, row.environment).at(0);
    EXPECT_EQ(call.code, row.code);
    if (row.code != 0) {
      EXPECT_EQ(WideToUtf8(FailureMessage(CauseOfRecognitionCode(call.code, true, false), L"")), row.cause);
    }
    std::vector<std::string> texts;
    for (const ProbeBlock& block : call.blocks) texts.push_back(WideToUtf8(AnsiToWide(block.text)));
    EXPECT_EQ(texts, row.texts);
    std::string log;
    for (const std::string& line : call.log) log += line + "\n";
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
  }
}

}  // namespace
