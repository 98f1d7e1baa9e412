// Reading the update check's reply: the fields it fills, the contact address it
// chooses, and replies of the wrong kind, which must leave the record cleared.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <json/reader.h>

#include "ServiceRequests.h"

namespace {

using Talk2Svr::tag_Check_Update_Info;

// A fixture that can't be opened yields an empty string, which ParseUpdateReply turns down, so the
// calling test stops at its ASSERT_TRUE.
std::string Fixture(const char* name) {
  std::ifstream file(std::string(ZROCR_TEST_FIXTURES "/") + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(UpdateReplyTest, AnOfferedUpdateFillsEveryField) {
  tag_Check_Update_Info info;
  ASSERT_TRUE(Talk2Svr::ParseUpdateReply(Fixture("reply_update_offered.json"), false, info));
  EXPECT_EQ(info.code, 200);
  EXPECT_TRUE(info.hasUpdate);
  EXPECT_TRUE(info.iszip);
  EXPECT_FALSE(info.isquietly);
  EXPECT_EQ(info.ver, L"20261217");
  EXPECT_EQ(info.setupurl, L"https://download.example.com/zrocr/pkg.zip");
  EXPECT_EQ(info.md5, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(info.param, L"/S");
  EXPECT_EQ(info.setupname, L"pkg.zip");
  EXPECT_EQ(info.updateMessage, L"修复了若干问题");
  EXPECT_EQ(info.size, L"12.5MB");
  EXPECT_EQ(info.contactAddress, "https://service.example/contact");
  EXPECT_EQ(info.website, L"https://www.example.com/ocr");
  EXPECT_EQ(info.copyright, L"版权所有");
  EXPECT_EQ(info.helpsite, L"https://help.example.com/ocr");
  EXPECT_EQ(info.message, L"成功");
}

TEST(UpdateReplyTest, OtherCodesAndAnEmptyUpdateObject) {
  tag_Check_Update_Info info;
  // A value set beforehand shows that parsing clears the record first: the new reply holds no
  // website, and the old text must not survive.
  info.website = L"left over from an earlier check";
  // The reply carries an update object, yet with code 500 neither it nor the settings are taken
  // over. Only the code and the message are filled.
  ASSERT_TRUE(Talk2Svr::ParseUpdateReply(
      R"({"code":500,"msg":"服务器内部错误","data":{"update":{"ver":"1"},"settings":{"qq_url":"x"}}})", false, info));
  EXPECT_EQ(info.code, 500);
  EXPECT_EQ(info.message, L"服务器内部错误");
  EXPECT_FALSE(info.hasUpdate);
  EXPECT_TRUE(info.ver.empty());
  EXPECT_TRUE(info.contactAddress.empty());
  EXPECT_TRUE(info.website.empty());

  // With code 200 an empty update object still counts as an offer, so hasUpdate doesn't promise a
  // version or a setup address.
  ASSERT_TRUE(Talk2Svr::ParseUpdateReply(R"({"code":200,"data":{"update":{}}})", false, info));
  EXPECT_TRUE(info.hasUpdate);
  EXPECT_TRUE(info.ver.empty());
  EXPECT_TRUE(info.setupurl.empty());
}

TEST(UpdateReplyTest, RepliesThatAreNotAnObjectLeaveTheRecordCleared) {
  // The array and the quoted text are valid JSON, but their root is no object; the last reply
  // breaks off in the middle.
  for (const char* reply : {"", "<html>service unavailable</html>", "[1,2,3]", "\"text\"", "{\"code\":"}) {
    tag_Check_Update_Info info;
    info.code = 7;
    info.hasUpdate = true;
    EXPECT_FALSE(Talk2Svr::ParseUpdateReply(reply, false, info)) << reply;
    EXPECT_EQ(info.code, 0) << reply;
    EXPECT_FALSE(info.hasUpdate) << reply;
  }
}

TEST(UpdateReplyTest, MembersOfTheWrongTypeCountAsMissing) {
  tag_Check_Update_Info info;
  // The call succeeds because the root is an object. Wrong types further in only leave their
  // fields at the cleared values.
  ASSERT_TRUE(Talk2Svr::ParseUpdateReply(Fixture("reply_wrong_shape.json"), false, info));
  EXPECT_EQ(info.code, 0);
  EXPECT_FALSE(info.hasUpdate);
  EXPECT_TRUE(info.message.empty());
  EXPECT_TRUE(info.contactAddress.empty());

  // Types aren't converted: the number 3 gives no version and the string "yes" doesn't set iszip.
  // The number in qq_url counts as absent, so the contact address falls through to "s" although
  // after-sales isn't preferred.
  ASSERT_TRUE(Talk2Svr::ParseUpdateReply(
      R"({"code":200,"data":{"update":{"ver":3,"iszip":"yes","isquietly":true},"settings":{"qq_url":5,"sold_qq_url":"s"}}})",
      false, info));
  EXPECT_TRUE(info.hasUpdate);
  EXPECT_TRUE(info.ver.empty());
  EXPECT_FALSE(info.iszip);
  EXPECT_TRUE(info.isquietly);
  EXPECT_EQ(info.contactAddress, "s");
}

TEST(UpdateReplyTest, ContactAddressFollowsThePreference) {
  struct Case {
    const char* settings;
    bool preferAfterSales;
    const char* contact;
  };
  // Absent and empty differ for qq_url. Without the preference, an empty qq_url is returned as it
  // is, while an absent one gives way to sold_qq_url. With the preference, an empty sold_qq_url
  // falls back to qq_url, as in the row that expects "q".
  const Case cases[] = {
      {R"({"qq_url":"q","sold_qq_url":"s"})", false, "q"},
      {R"({"qq_url":"q","sold_qq_url":"s"})", true, "s"},
      {R"({"qq_url":"","sold_qq_url":"s"})", false, ""},
      {R"({"qq_url":"","sold_qq_url":"s"})", true, "s"},
      {R"({"qq_url":"q","sold_qq_url":""})", true, "q"},
      {R"({"sold_qq_url":"s"})", false, "s"},
      {R"({"sold_qq_url":""})", true, ""},
      {R"({"qq_url":"q"})", true, "q"},
      {R"({})", false, ""},
      {R"({})", true, ""},
  };
  for (const auto& c : cases) {
    Json::Value settings;
    std::istringstream(c.settings) >> settings;
    EXPECT_EQ(Talk2Svr::ChooseContactAddress(settings, c.preferAfterSales), c.contact)
        << c.settings << " after-sales " << c.preferAfterSales;
  }
}

TEST(UpdateReplyTest, UpdateCheckAddressCarriesItsValuesInOrder) {
  // The empty second value keeps its place as "pos=", and the product word appears twice, as soft
  // and as uid.
  EXPECT_EQ(Talk2Svr::BuildUpdateCheckUrl("http://127.0.0.1:1", "zrocr", "", "1.0.0.5"),
            "http://127.0.0.1:1/api/soft/pc-update?soft=zrocr&pos=&ver=1.0.0.5&uid=zrocr");
}

}  // namespace
