// The update description as the updater reads it: shapes, kinds and comments.
#include <gtest/gtest.h>

#include "UpdateInfoParser.h"

namespace {

// Checks how ParseUpdateInfo fills an UpInfoMap from the text of an update description. The table
// of ParseCase rows covers only the returned result and the number of entries, while the single
// tests look into the fields of the entries. Each test starts from an empty map, and an entry is
// found under its index in the "update" array.
struct ParseCase {
  const char* label;
  const char* document;
  // Tells whether the text could be parsed, not whether it has the right shape: a root array still
  // gives true, with 0 entries.
  bool valid;
  std::size_t entries;
};

// gtest finds this through the namespace of ParseCase, so it has to stay beside the struct;
// otherwise a failure prints the row as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.label; }

class ParseShapes : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseShapes, GivesTheExpectedEntries) {
  UpInfoMap entries;
  EXPECT_EQ(ParseUpdateInfo(GetParam().document, entries), GetParam().valid);
  EXPECT_EQ(entries.size(), GetParam().entries);
}

// The labels become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, ParseShapes,
    testing::Values(ParseCase{"EmptyArray", R"({"update":[]})", true, 0},
                    ParseCase{"NotJson", "<html>busy</html>", false, 0},
                    ParseCase{"Truncated", R"({"update":[{"upver":"1.0")", false, 0},
                    ParseCase{"NoUpdateKey", R"({"other":1})", true, 0},
                    ParseCase{"RootIsArray", R"([{"upver":"1"}])", true, 0},
                    ParseCase{"UpdateIsObject", R"({"update":{"upver":"1"}})", true, 0},
                    ParseCase{"NonObjectElementsSkipped", R"({"update":[1,"x",{"on":1},null]})", true, 1},
                    ParseCase{"Comments", "// product zrocr\n{\"update\":[/* first */{\"on\":1}]}", true, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The leading 7 is skipped but still uses up index 0, so the object is expected under key 1.
TEST(ParseUpdateInfo, ReadsEveryFieldAndKeepsArrayIndexes) {
  UpInfoMap entries;
  ASSERT_TRUE(ParseUpdateInfo(R"({"update":[7,
    {"upver":"1.0.1.0","exeurl":"https://h/setup.exe","zipurl":"https://h/u.zip",
     "exesha256":"aa","zipsha256":"bb","type":2,"notify":1,"manual":1,"on":1,
     "msg":["one","two","three"],"srcver":["1.0.0.5","1.0.0.6"]}]})",
                              entries));
  ASSERT_EQ(entries.count(1), 1u);
  // operator[] would insert an empty entry for a missing key, which is why the count is asserted
  // first.
  const UpInfo& info = entries[1];
  EXPECT_EQ(info.upver, "1.0.1.0");
  EXPECT_EQ(info.exeurl, "https://h/setup.exe");
  EXPECT_EQ(info.zipurl, "https://h/u.zip");
  EXPECT_EQ(info.exesha256, "aa");
  EXPECT_EQ(info.zipsha256, "bb");
  EXPECT_EQ((std::vector<int>{info.type, info.notify, info.manual, info.on}), (std::vector<int>{2, 1, 1, 1}));
  // Messages are keyed by their position, source versions by their text with 1 as the value.
  EXPECT_EQ(info.msg, (std::map<int, std::string>{{0, "one"}, {1, "two"}, {2, "three"}}));
  EXPECT_EQ(info.srcver, (std::map<std::string, int>{{"1.0.0.5", 1}, {"1.0.0.6", 1}}));
}

// An empty object still makes an entry, here under key 0, with on at 0 and so switched off.
TEST(ParseUpdateInfo, MissingKeysReadAsEmpty) {
  UpInfoMap entries;
  ASSERT_TRUE(ParseUpdateInfo(R"({"update":[{}]})", entries));
  const UpInfo& info = entries.at(0);
  EXPECT_TRUE(info.upver.empty() && info.zipurl.empty() && info.zipsha256.empty());
  EXPECT_EQ(info.on, 0);
  EXPECT_TRUE(info.msg.empty());
  EXPECT_TRUE(info.srcver.empty());
}

// Values of the wrong kind read as missing and never stop the other fields or entries.
TEST(ParseUpdateInfo, WrongKindsReadAsMissing) {
  UpInfoMap entries;
  ASSERT_TRUE(ParseUpdateInfo(R"({"update":[
    {"upver":5,"type":"2","on":true,"notify":1.5,"manual":99999999999,"msg":"line","srcver":{"a":1},"zipurl":["x"]},
    {"upver":"2.0","on":1,"msg":["a",3,"c"],"srcver":["1.0",2]}]})",
                              entries));
  ASSERT_EQ(entries.size(), 2u);
  const UpInfo& odd = entries[0];
  EXPECT_TRUE(odd.upver.empty());
  EXPECT_TRUE(odd.zipurl.empty());
  // Text, a boolean, a fraction and a number too large for a 32-bit int all read as 0.
  EXPECT_EQ((std::vector<int>{odd.type, odd.on, odd.notify, odd.manual}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(odd.msg.empty());
  EXPECT_TRUE(odd.srcver.empty());
  const UpInfo& good = entries[1];
  EXPECT_EQ(good.upver, "2.0");
  EXPECT_EQ(good.on, 1);
  // A message of the wrong kind keeps its place as empty text, so "c" stays at 2; a source version
  // of the wrong kind is dropped.
  EXPECT_EQ(good.msg, (std::map<int, std::string>{{0, "a"}, {1, ""}, {2, "c"}}));
  EXPECT_EQ(good.srcver, (std::map<std::string, int>{{"1.0", 1}}));
}

// The text is parsed before it is converted: 乗 is 0x81 0x5C in GBK, and a document
// converted first would end its string at that backslash.
TEST(ParseUpdateInfo, TextsAreConvertedAfterTheParse) {
  UpInfoMap entries;
  ASSERT_TRUE(ParseUpdateInfo("{\"update\":[{\"msg\":[\"\xE4\xB9\x97\xE8\xBD\xA6\"],\"on\":1}]}", entries));
  // The two bytes after 0x5C belong to the second character and show that the text went on past
  // the backslash.
  EXPECT_EQ(entries.at(0).msg.at(0), "\x81\x5C\xB3\xB5");
}

}  // namespace
