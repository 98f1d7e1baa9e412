// The stand-in OCR service: its wire format, the signatures it checks, the card fields it
// reads by their printed labels, and its test modes.
#include "OcrModuleCards.h"
#include "OcrModuleEngines.h"
#include "OcrModuleHanRetry.h"
#include "OcrModuleProtocol.h"
#include "OcrModulePunctuation.h"
#include "PictureBomb.h"
#include "ScribonHarness.h"
#include "TextPicture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <omp.h>

#include <filesystem>
#include <future>
#include <sstream>

using namespace scribon_test;

namespace {

// The server checks signatures with this key until the ocr.sign_key mode replaces it, so the tests
// must sign with the same text.
constexpr const char* kSignKey = "ZrocrOcrSignKey0123456789abcdefg";

TEST(OcrProtocol, FormFields) {
  // Escapes are decoded after a plain "+" has become a space: "%2B+x%3d" gives "+ x=". A name
  // without "=" gets an empty value, the first of two equal names wins (a stays 1), and names are
  // decoded like values.
  auto fields = services::ParseFormBody("a=1&b=%2B+x%3d&c&a=2&%E4%B8%AD=%e6%96%87");
  EXPECT_EQ(fields["a"], "1");
  EXPECT_EQ(fields["b"], "+ x=");
  EXPECT_EQ(fields["c"], "");
  EXPECT_EQ(fields["中"], "文");
  // Only a space between two Chinese characters goes. Those beside Latin words or digits stay, as
  // in "三 Hello" and "2026 年".
  EXPECT_EQ(services::JoinCjkSpacing("姓 名 张 三 Hello World 2026 年"), "姓名张三 Hello World 2026 年");
}

// OpenMP takes its limit before main runs; this test program holds the engines' code, so
// the limit must be in force here as in the server.
TEST(OcrEngines, OpenMpIsHeldToOneThreadFromTheStart) { EXPECT_EQ(omp_get_thread_limit(), 1); }

// A caller's picture whose header announces more pixels than can be decoded is refused
// before leptonica decodes it (30000 x 30000 one-bit grey in about 100 KB).
TEST(OcrEngines, APictureBombIsRefusedFromItsHeader) {
  services::RecognizerPool pool(1);
  EXPECT_FALSE(pool.Recognize(test_support::PngBomb(30000, 30000)));
}

// Pictures that arrive together each find a worker of their own, also when fewer loaded
// engines are idle than pictures arrive: the others load theirs instead of waiting.
TEST(OcrEngines, PicturesArrivingTogetherEachFindAWorker) {
  ScratchFolder scratch;
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17", "Paid in full"}, 30, scratch / "page.png");
  const std::string picture = ReadFile(scratch / "page.png");
  constexpr unsigned kPictures = 4;
  services::RecognizerPool pool(kPictures);
  // One picture read in advance leaves exactly one engine loaded and idle, so three of the four
  // pictures that follow have to load their own.
  ASSERT_TRUE(pool.Recognize(picture));
  ASSERT_EQ(pool.LoadedEngines(), 1u);

  std::promise<void> go;
  // All the clients wait on this one signal. Started without it, an early client could finish
  // before the others arrive and hand its engine on, and fewer than four would be loaded.
  std::shared_future<void> released = go.get_future().share();
  std::vector<std::future<services::RecognitionResult>> clients;
  for (unsigned i = 0; i < kPictures; ++i)
    clients.push_back(std::async(std::launch::async, [&] {
      // The async launch policy gives each client a thread of its own. A deferred task would run
      // only inside get(), one after another, and the pictures would never meet.
      released.wait();
      return pool.Recognize(picture);
    }));
  go.set_value();
  for (auto& client : clients) {
    auto lines = client.get();
    ASSERT_TRUE(lines);
    EXPECT_FALSE(lines->empty());
  }
  // The engine loaded at the start and three new ones make four; no client waited for another's
  // engine.
  EXPECT_EQ(pool.LoadedEngines(), kPictures);
}

// Builds a form body in the order of the map, sorted by name. Values are escaped because Base64
// text may hold "+", which the server would read as a space; names go out as they are and must not
// need escaping.
std::string Form(const std::map<std::string, std::string>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name + "=" + httplib::detail::encode_query_param(value);
  }
  return body;
}

// Sends a form and returns the parsed reply with the body's exact text added as "__raw". Without a
// reply the value is null, so its code reads as 0. A body that can't be parsed isn't reported
// here; the caller sees it by the absent members. A body whose root is an array or a plain value
// doesn't fit, since "__raw" can only be added to an object.
Json::Value Post(const ServicesProcess& server, const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", server.port());
  // Only a guard against a server that never answers: with every core busy, one
  // recognition has taken over 30 s.
  client.set_read_timeout(240, 0);
  auto result = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
  Json::Value reply;
  if (!result) return reply;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream stream(result->body);
  Json::parseFromStream(builder, stream, &reply, &errors);
  reply["__raw"] = result->body;
  return reply;
}

TEST(OcrService, GeneralTextChecksItsSignature) {
  ScratchFolder scratch;
  zrocr_pictures::WriteTextPng({"Signed 42"}, 28, scratch / "p.png");
  std::string picture = ReadFile(scratch / "p.png");
  // The signature is taken over the product word, the MD5 text of the picture's own bytes (not of
  // their Base64 form) and the key, in that order.
  std::string goodSign = Md5Hex("zrocr" + Md5Hex(picture) + kSignKey);
  struct SignCase {
    const char* name;
    std::map<std::string, std::string> fields;
    int code;
  };
  // Faults in the signature or product word answer 403, faults in the picture 400. The last two
  // rows carry the good signature, yet answer 400: without the picture's bytes there is nothing to
  // check a signature against.
  const SignCase kCases[] = {
      {"good", {{"image", Base64(picture)}, {"soft", "zrocr"}, {"sign", goodSign}}, 200},
      {"wrong sign", {{"image", Base64(picture)}, {"soft", "zrocr"}, {"sign", Md5Hex("x")}}, 403},
      {"upper-case sign", {{"image", Base64(picture)}, {"soft", "zrocr"}, {"sign", "38B5916AEFDBBBF0CCB807D34B8130BB"}}, 403},
      {"no product word", {{"image", Base64(picture)}, {"sign", goodSign}}, 403},
      {"no sign", {{"image", Base64(picture)}, {"soft", "zrocr"}}, 403},
      {"no picture", {{"soft", "zrocr"}, {"sign", goodSign}}, 400},
      {"picture not Base64", {{"image", "@@@@"}, {"soft", "zrocr"}, {"sign", goodSign}}, 400},
  };
  ServicesProcess server;
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    Json::Value reply = Post(server, "/api/ocr/b/accurate", Form(row.fields));
    EXPECT_EQ(reply["code"].asInt(), row.code);
    if (row.code == 200) EXPECT_EQ(reply["data"]["words_result"][0]["words"].asString(), "Signed 42");
    else EXPECT_TRUE(reply["data"]["errcode"].isInt());
  }
  // Another key refuses what the default key signed.
  server.SetMode("ocr.sign_key", "AnotherKeyAnotherKeyAnotherKey00");
  EXPECT_EQ(Post(server, "/api/ocr/b/accurate", Form(kCases[0].fields))["code"].asInt(), 403);
  // The default key has to be back before the refusal modes are tried; otherwise these requests
  // would answer 403 and never reach recognition.
  server.SetMode("ocr.sign_key", kSignKey);
  // A picture in which the refused text is recognised gets a service error; others are read.
  server.SetMode("ocr.refuse", "Unsigned");
  // The picture reads "Signed 42", which doesn't contain "Unsigned", so it passes. The next mode
  // names "Signed", which it does contain, and the same request answers 500.
  EXPECT_EQ(Post(server, "/api/ocr/b/accurate", Form(kCases[0].fields))["code"].asInt(), 200);
  server.SetMode("ocr.refuse", "Signed");
  const Json::Value refused = Post(server, "/api/ocr/b/accurate", Form(kCases[0].fields));
  EXPECT_EQ(refused["code"].asInt(), 500);
  EXPECT_TRUE(refused["data"]["errcode"].isInt());
}

TEST(OcrMarks, ChineseTextTakesFullWidthMarksAndLatinTextKeepsItsOwn) {
  // Each pair holds the line as read and as it should be printed. Spaces around a widened mark go
  // too: "问题 ? 答案 !" becomes "问题？答案！". Marks inside numbers, times and addresses stay, so "上午9:30,
  // 圆" changes only its comma. Brackets change as a pair according to what they hold: "(beta)"
  // stays narrow even in a Chinese line. The degree sign joins its letter only after a number, and
  // only in a line with Chinese text.
  const std::pair<const char*, const char*> kLines[] = {
      {"他说: 明天见 !", "他说：明天见！"},
      {"问题 ? 答案 ! 还有 ; 事项.", "问题？答案！还有；事项。"},
      {"请参阅(第 3 版)第 12 页.", "请参阅（第 3 版）第 12 页。"},
      {"合计金额: ¥1,280.00 元 (含税 13% )", "合计金额：¥1,280.00 元（含税 13%）"},
      {"价格: A 类 ¥35; B 类 ¥48", "价格：A 类 ¥35；B 类 ¥48"},
      {"上午9:30, 圆周率 3.14", "上午9:30，圆周率 3.14"},
      {"体温 36.8°C, 室外 -5 °F", "体温 36.8℃，室外 -5 ℉"},
      {"版本 2.1 (beta) 已发布", "版本 2.1 (beta) 已发布"},
      {"详见 README.md, 或 www.zrocr.cn/a?b=1", "详见 README.md, 或 www.zrocr.cn/a?b=1"},
      {"Email: help@zrocr.cn, 电话: 010-8888-6666", "Email: help@zrocr.cn, 电话：010-8888-6666"},
      {"等等... 还有", "等等... 还有"},
      {"符号 °C 的写法", "符号 °C 的写法"},
      {"Hello, world. It is 12:30 (noon)!", "Hello, world. It is 12:30 (noon)!"},
      {"36.8°C, 3.14", "36.8°C, 3.14"},
  };
  for (const auto& [read, printed] : kLines) EXPECT_EQ(services::ChineseMarks(read), printed) << read;
}

// The Chinese models read a full-width question mark as a closing quotation mark; a quote
// that closes nothing opened before it in the line is taken for the question mark the
// engine also weighed there, one that closes a quote is left alone.
TEST(OcrMarks, AQuoteThatClosesNothingIsTheQuestionMarkTheEngineWeighed) {
  // Builds a word with the engine's second reading, in which a question mark stands for the quote.
  // An empty second reading means that no question mark was weighed.
  auto word = [](const char* text, const char* questionReading = "") {
    services::ReadWord read;
    read.text = text;
    read.questionReading = questionReading;
    return read;
  };
  struct QuoteCase {
    const char* name;
    std::vector<services::ReadWord> words;
    const char* line;
  };
  // An opening quote counts across words: in the second row it stands in the first word, so the
  // lone quote after it closes it and stays, although "?" was weighed there. In the first row
  // nothing was opened, so "不亦说乎”" is replaced by its second reading.
  const QuoteCase kCases[] = {
      {"unopened", {word("不亦说乎”", "不亦说乎?"), word("有朋")}, "不亦说乎? 有朋"},
      {"opened in an earlier word", {word("他说：“明天见！"), word("”", "?"), word("然后")}, "他说：“明天见！ ” 然后"},
      {"opened in the same word", {word("“好”", "“好?")}, "“好”"},
      {"second quote after an opened one", {word("“好”"), word("”", "?")}, "“好” ”"},
      {"no question mark weighed", {word("乎”"), word("有")}, "乎” 有"},
  };
  // The row is copied because the function changes the words in place, while the cases are const.
  for (auto row : kCases) {
    bool changed = services::UnopenedQuotesAsQuestionMarks(row.words);
    EXPECT_EQ(services::JoinWords(row.words), row.line) << row.name;
    // None of the input texts holds a question mark, so one in the joined line can only come from
    // a replacement. The returned flag must agree with that.
    EXPECT_EQ(changed, services::JoinWords(row.words).find('?') != std::string::npos) << row.name;
  }
}

// Text at 12 pt on a 96 dpi screen, as users capture it: the marks come back as Chinese
// print sets them, the yuan and Celsius signs too, a line of rare characters comes back as
// Han characters (the models know few of them) rather than Latin letters, and an English
// line on the same page keeps its own marks.
TEST(OcrService, ChineseMarksSignsAndRareCharactersOnAScreenCapture) {
  ScratchFolder scratch;
  const std::vector<std::string> kLines = {
      "他说：“明天见！”然后就走了。",
      "合计金额：¥1,280.00 元（含税 13%）",
      "体重 65.5 kg，身高 178 cm，体温 36.8℃",
      "饕餮盛宴之后，魑魅魍魉皆遁形。",
      "Time: 12:30, pi is 3.14 (about).",
  };
  // At 96 dpi, 12 pt is 12 × 96 / 72 = 16 pixels, the size given here.
  zrocr_pictures::WriteTextPng(kLines, 16, scratch / "marks.png");
  std::string picture = ReadFile(scratch / "marks.png");
  ServicesProcess server;
  Json::Value reply = Post(server, "/api/ocr/b/accurate",
                           Form({{"image", Base64(picture)}, {"soft", "zrocr"},
                                 {"sign", Md5Hex("zrocr" + Md5Hex(picture) + kSignKey)}}));
  const Json::Value& words = reply["data"]["words_result"];
  // The count is asserted first because the checks below pair each recognised line with the
  // printed one by its index.
  ASSERT_EQ(words.size(), kLines.size()) << reply["__raw"].asString();
  for (size_t i : {0, 1, 2, 4}) EXPECT_EQ(words[Json::ArrayIndex(i)]["words"].asString(), kLines[i]);
  std::string rare = words[3]["words"].asString();
  EXPECT_NE(rare.find("之后"), std::string::npos) << rare;
  // The cast is needed because the bytes of UTF-8 text can be negative as char, and isalpha is
  // undefined for such values.
  EXPECT_TRUE(std::none_of(rare.begin(), rare.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
      << rare;
}

// The Chinese models read the first question mark here as a closing quote; the line is read
// again with each character's alternatives, where the question mark shows.
TEST(OcrService, AQuestionMarkReadAsAClosingQuoteIsMended) {
  ScratchFolder scratch;
  zrocr_pictures::WriteTextPng({"学而时习之，不亦说乎？有朋自远方来，不亦乐乎？", "大学之道，在明明德，在亲民，在止于至善。"}, 16,
                               scratch / "classical.png");
  std::string picture = ReadFile(scratch / "classical.png");
  ServicesProcess server;
  Json::Value reply = Post(server, "/api/ocr/b/accurate",
                           Form({{"image", Base64(picture)}, {"soft", "zrocr"},
                                 {"sign", Md5Hex("zrocr" + Md5Hex(picture) + kSignKey)}}));
  std::string classical = reply["data"]["words_result"][0]["words"].asString();
  // The characters on both sides tie the check to the first question mark. The line ends in
  // another one, which a search for the mark alone would find.
  EXPECT_NE(classical.find("说乎？有朋"), std::string::npos) << classical;
}

TEST(OcrService, SecondTextEndpointSignsThePictureTextAndTime) {
  ScratchFolder scratch;
  zrocr_pictures::WriteTextPng({"Grouped"}, 28, scratch / "p.png");
  std::string text = Base64(ReadFile(scratch / "p.png"));
  // Only the first 1024 characters of the Base64 text are signed. A shorter text would make the
  // signature over the whole text equal to the right one, and the refusal expected below could not
  // occur.
  ASSERT_GT(text.size(), 1024u);
  std::string sign = Md5Hex(text.substr(0, 1024) + "1700000000" + kSignKey);
  ServicesProcess server;
  Json::Value good = Post(server, "/api/text/ocr", Form({{"image", text}, {"sign", sign}, {"time", "1700000000"}}));
  EXPECT_EQ(good["code"].asInt(), 200);
  EXPECT_EQ(good["data"]["result"][0]["content"].asString(), "Grouped");
  EXPECT_EQ(good["data"]["result"][0]["frame"].size(), 4u);
  // A signature over the whole text is refused, although picture, time and key are all right.
  Json::Value wholeSigned = Post(server, "/api/text/ocr",
                                 Form({{"image", text}, {"sign", Md5Hex(text + "1700000000" + kSignKey)}, {"time", "1700000000"}}));
  EXPECT_EQ(wholeSigned["code"].asInt(), 403);
  // The signature still belongs to 1700000000, so a time one second later answers 403: the time
  // can't be changed without signing again.
  Json::Value otherTime = Post(server, "/api/text/ocr", Form({{"image", text}, {"sign", sign}, {"time", "1700000001"}}));
  EXPECT_EQ(otherTime["code"].asInt(), 403);
}

TEST(OcrService, CardFieldsAreReadByTheirPrintedLabels) {
  ScratchFolder scratch;
  // The returned record tells where each line was drawn; the position in the reply is compared
  // with it below, with 6 pixels to spare for the engine's tighter or looser boxes.
  auto card = zrocr_pictures::WriteTextPng({"姓名 张三", "性别 男   民族 汉", "住址 北京市海淀区"}, 36, scratch / "id.png");
  auto bank = zrocr_pictures::WriteTextPng({"6222 0212 3456 7890 128", "借记卡"}, 36, scratch / "bank.png");
  ServicesProcess server;

  Json::Value id = Post(server, "/api/ocr/b/idcard", Form({{"image", Base64(ReadFile(scratch / "id.png"))}, {"idCardSide", "front"}}));
  const Json::Value& fields = id["data"]["words_result"];
  EXPECT_EQ(fields["姓名"]["words"].asString(), "张三");
  EXPECT_EQ(fields["住址"]["words"].asString(), "北京市海淀区");
  // A field whose label isn't on the card is still present in the reply, with empty words.
  EXPECT_EQ(fields["公民身份号码"]["words"].asString(), "");
  EXPECT_NEAR(fields["姓名"]["location"]["top"].asInt(), card.lines[0].top, 6);
  // Replies carry the characters themselves, not escapes.
  EXPECT_NE(id["__raw"].asString().find("张三"), std::string::npos);

  // The number keeps the spaces printed on the card, and the line "借记卡" gives type 1.
  Json::Value bankReply = Post(server, "/api/ocr/b/bankcard", Form({{"image", Base64(ReadFile(scratch / "bank.png"))}}));
  EXPECT_EQ(bankReply["data"]["result"]["bank_card_number"].asString(), "6222 0212 3456 7890 128");
  EXPECT_EQ(bankReply["data"]["result"]["bank_card_type"].asInt(), 1);

  // The same readable picture is refused with 400 when the side isn't named, since front and back
  // are separate kinds at one path.
  Json::Value noSide = Post(server, "/api/ocr/b/idcard", Form({{"image", Base64(ReadFile(scratch / "id.png"))}}));
  EXPECT_EQ(noSide["code"].asInt(), 400);
}

// Without a side the first kind at the path is taken, which suits paths that hold a single kind.
// An unknown path or side throws and so fails the test instead of returning a wrong kind.
const services::CardKind& KindAt(const std::string& path, const char* side = nullptr) {
  for (const services::CardKind* kind : services::CardKindsAt(path))
    if (!side || std::string(kind->side) == side) return *kind;
  throw std::runtime_error("no card kind at " + path);
}

// A field's text from a card reply, whichever shape the kind answers in.
std::string FieldText(const Json::Value& fields, const std::string& key) {
  // A key the reply lacks reads as null here and ends up as empty text, so an expected "" holds
  // for an absent field as well as for an empty one.
  const Json::Value& field = fields[key];
  return field.isObject() ? field["words"].asString() : field.asString();
}

TEST(OcrCardLabels, ALabelReadWithOneCharacterWrongStillFindsItsValue) {
  struct Case {
    const char* what;
    const services::CardKind& kind;
    std::vector<std::string> lines;
    std::map<std::string, std::string> expected;  // field key to its text
  };
  const auto& idFront = KindAt("/api/ocr/b/idcard", "front");
  const auto& vat = KindAt("/api/ocr/b/vatInvoice");
  // "发票伐码" is one character away from the labels of both the number and the code. In the second
  // case the number's label is found as printed, so the damaged one can only be the code. In the
  // third neither is found, and guessing could put a value in the wrong field, so both stay empty.
  // "合计脱额" is settled in the same way by the presence of "合计金额". Short labels are matched loosely
  // only where a label can stand, so "民旗" inside an address is left in its value.
  const Case kCases[] = {
      {"damaged short label at the head of a line, value cut at the next label", idFront,
       {"姓名张三", "性刖男民族汉"}, {{"姓名", "张三"}, {"性别", "男"}, {"民族", "汉"}}},
      {"one character replaced where another label is found as printed", vat,
       {"发票号码 01234567", "发票伐码 144031900110"}, {{"InvoiceNum", "01234567"}, {"InvoiceCode", "144031900110"}}},
      {"a window as near two unfound labels is neither", vat,
       {"发票伐码 144031900110", "合计脱额 13.00"},
       {{"InvoiceNum", ""}, {"InvoiceCode", ""}, {"TotalAmount", ""}, {"TotalTax", ""}}},
      {"labels one character apart stay apart", vat,
       {"合计金额 100.00", "合计脱额 13.00"}, {{"TotalAmount", "100.00"}, {"TotalTax", "13.00"}}},
      {"one character missing or extra in a long label", vat,
       {"购买方纳税识别号 91110108", "销售方纳税人人识别号 91310115"},
       {{"PurchaserRegisterNum", "91110108"}, {"SellerRegisterNum", "91310115"}}},
      {"a short label's likeness inside a value is no label", idFront,
       {"住址 北京市民旗路"}, {{"住址", "北京市民旗路"}, {"民族", ""}}},
      {"a label without value does not take the labelled line below", idFront,
       {"姓名", "性别 男"}, {{"姓名", ""}, {"性别", "男"}}},
      {"a value on the line below its label", idFront, {"住址:", "北京市海淀区"}, {{"住址", "北京市海淀区"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<services::RecognizedLine> lines;
    // The size is read before the line is added, so the lines get 0, 20, 40 and so on as their
    // third value, in reading order.
    for (const auto& text : c.lines) lines.push_back({text, 10, 20 * int(lines.size()), 100, 16, 0});
    // The reply is built straight from made-up lines, without a picture or a server, so the
    // engine's own misreadings can't blur the result.
    Json::Value reply = services::BuildCardReply(c.kind, lines, Json::Value());
    // The object that holds the fields is named differently from kind to kind, "result" for bank
    // cards and "words_result" for identity cards, so its name comes from the kind.
    const Json::Value& fields = reply["data"][c.kind.replyObject];
    for (const auto& [key, text] : c.expected) EXPECT_EQ(FieldText(fields, key), text) << key;
  }
}

// Pictures of each kind with one label printed wrong, read by the real service.
TEST(OcrService, EveryCardKindFindsAFieldWhoseLabelIsDamaged) {
  struct Case {
    const char* path;
    const char* side;
    std::vector<std::string> lines;
    const char* key;
    const char* value;
  };
  // In every row the first line is printed properly and the second has one wrong character in its
  // label. The key and value asked for belong to that second line.
  const Case kCases[] = {
      {"/api/ocr/b/idcard", "front", {"姓名 张三", "性列 男"}, "性别", "男"},
      {"/api/ocr/b/idcard", "back", {"签发机关 北京市公安局", "签发日明 2020.01.01"}, "签发日期", "2020.01.01"},
      {"/api/ocr/b/bankcard", nullptr, {"6222 0212 3456 7890 128", "有效朋 12/28"}, "valid_date", "12/28"},
      {"/api/ocr/b/businessLicense", nullptr, {"名称 星河科技有限公司", "法定代表仁 李四"}, "法人", "李四"},
      {"/api/ocr/b/vehicleLicense", nullptr, {"号牌号码 京A12345", "所用人 王五"}, "所有人", "王五"},
      {"/api/ocr/b/drivingLicense", nullptr, {"证号 110101199001011234", "国藉 中国"}, "国籍", "中国"},
      {"/api/ocr/b/trainTicket", nullptr, {"车次 G1234", "始发占 北京南"}, "starting_station", "北京南"},
      {"/api/ocr/b/taxiReceipt", nullptr, {"发票代码 144031900110", "发票号玛 01234567"}, "InvoiceNum", "01234567"},
      {"/api/ocr/b/vatInvoice", nullptr, {"开票日期 2026年12月17日", "收钱人 赵六"}, "Payee", "赵六"},
      {"/api/ocr/b/quotaInvoice", nullptr, {"发票代码 144031900110", "全额 12.00"}, "invoice_rate", "12.00"},
  };
  ScratchFolder scratch;
  ServicesProcess server;
  // Declared after the server on purpose: should an ASSERT below leave the test early, these
  // futures are destroyed first, and their destructors wait for the requests still running while
  // the server is alive.
  std::vector<std::future<Json::Value>> replies;
  for (const Case& c : kCases) {
    // The count of requests so far numbers the pictures, card0.png, card1.png and so on, so none
    // overwrites another.
    std::string png = scratch / ("card" + std::to_string(replies.size()) + ".png");
    zrocr_pictures::WriteTextPng(c.lines, 36, png);
    std::map<std::string, std::string> fields = {{"image", Base64(ReadFile(png))}};
    if (c.side) fields["idCardSide"] = c.side;
    // The body is moved into the task because it is built from this round's local fields. The case
    // and the server outlive the tasks and are held by reference.
    replies.push_back(std::async(std::launch::async, [&server, &c, body = Form(fields)] { return Post(server, c.path, body); }));
  }
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(std::string(c.path) + " " + c.key);
    Json::Value reply = replies[i].get();
    ASSERT_EQ(reply["code"].asInt(), 200);
    const Json::Value& fields = reply["data"][KindAt(c.path, c.side).replyObject];
    EXPECT_EQ(FieldText(fields, c.key), c.value);
  }
}

TEST(OcrService, FixturesFromTheDataFolder) {
  ScratchFolder data;
  // No engine can read this text as a picture, so any fields in a reply must have come from the
  // fixture file.
  std::string picture = "not even a picture";
  std::filesystem::create_directory(data / "ocr");
  // A fixture is found by the MD5 of the decoded picture's bytes. This one has no invoice_number,
  // which makes it incomplete for the kind.
  WriteFile(data / ("ocr/" + Md5Hex(picture) + ".json"), R"({"invoice_code":"144031900110","invoice_rate":"12.00"})");
  ServicesProcess server(data.path());
  Json::Value reply = Post(server, "/api/ocr/b/quotaInvoice", Form({{"image", Base64(picture)}}));
  // A fixture that lacks a field sends the picture to recognition, which cannot read it.
  EXPECT_EQ(reply["code"].asInt(), 400);
  // The file is rewritten while the server runs and the next request already uses it, so fixtures
  // are looked up per request and not only at the start.
  WriteFile(data / ("ocr/" + Md5Hex(picture) + ".json"),
            R"({"invoice_code":"144031900110","invoice_number":"01234567","invoice_rate":"12.00"})");
  reply = Post(server, "/api/ocr/b/quotaInvoice", Form({{"image", Base64(picture)}}));
  EXPECT_EQ(reply["data"]["words_result"]["invoice_number"].asString(), "01234567");
  EXPECT_EQ(reply["data"]["words_result"]["invoice_rate"].asString(), "12.00");
}

TEST(OcrService, TestModes) {
  ServicesProcess server;
  // The single byte "x" is no picture. The reply modes below answer regardless of it, so no
  // recognition takes place.
  std::string body = Form({{"image", Base64("x")}});
  server.SetMode("ocr.record", "1");
  server.SetMode("ocr.reply", "canned");
  server.SetMode("ocr.canned", R"({"乗":1})");
  // The canned text must arrive byte for byte, with the character itself and not an escape, which
  // is why the raw body is compared.
  EXPECT_EQ(Post(server, "/api/ocr/b/bankcard", body)["__raw"].asString(), R"({"乗":1})");
  server.SetMode("ocr.reply", "malformed");
  // Parsing fails, so the reply holds no code.
  EXPECT_TRUE(Post(server, "/api/ocr/b/bankcard", body)["code"].isNull());
  server.SetMode("ocr.reply", "empty");
  EXPECT_EQ(Post(server, "/api/ocr/b/bankcard", body)["__raw"].asString(), "");
  server.SetMode("ocr.reply", "none");
  server.SetMode("ocr.delay_ms", "50");
  // Post turns a lost reply into a null value. A client of its own lets the test see that no reply
  // came at all.
  httplib::Client client("127.0.0.1", server.port());
  EXPECT_FALSE(client.Post("/api/ocr/b/bankcard", body, "application/x-www-form-urlencoded"));

  auto records = server.Records();
  // Recording was switched on before the first request, so all four are kept: canned, malformed,
  // empty and the one that was never answered.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]["body"].asString(), body);
  EXPECT_EQ(records[0]["path"].asString(), "/api/ocr/b/bankcard");
}

}  // namespace
