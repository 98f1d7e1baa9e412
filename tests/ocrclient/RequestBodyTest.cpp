// What goes over the wire, byte for byte: the body of every recognition call for one small
// picture, the signature of the general-text call included.
#include "ScribonHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

using namespace scribon_test;

namespace {

// one_pixel.png: its Base64 text holds "+", "/" and "=" padding, so the form encoding shows.
const std::string kEncodedPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgkGUAAAA%2BAB7%2FsG4LAAAABHRFWHRrAHZ2m6CsMwAAAABJRU5ErkJggg%3D%3D";
// The same Base64 text before form encoding: "+", "/" and "=" stand where kEncodedPicture has %2B,
// %2F and %3D. The second text endpoint's signature is taken over this form, not over the encoded
// one.
const std::string kPictureBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgkGUAAAA+AB7/sG4LAAAABHRFWHRrAHZ2m6CsMwAAAABJRU5ErkJggg==";

struct BodyCase {
  const char* call;
  const char* path;
  std::string body;
};

// The order of the rows counts: the calls are made in this order and each record is compared with
// the row of the same index. The two sides of the identity card share a path and differ only in
// idCardSide.
const std::vector<BodyCase> kBodies = {
    // sign = md5("zrocr" + md5(file) + default key), both lower-case.
    {"GetText_BD", "/api/ocr/b/accurate",
     "image=" + kEncodedPicture +
         "&soft=zrocr&paragraph=0&probability=0&language_type=CHN_ENG&sign=201a91dcbaf7b94179ea20896fab9369"},
    {"IDCard_Front", "/api/ocr/b/idcard", "image=" + kEncodedPicture + "&idCardSide=front"},
    {"IDCard_Back", "/api/ocr/b/idcard", "image=" + kEncodedPicture + "&idCardSide=back"},
    {"BankCard", "/api/ocr/b/bankcard", "image=" + kEncodedPicture},
    {"Business_Bicense", "/api/ocr/b/businessLicense", "image=" + kEncodedPicture},
    {"Vehicle_License", "/api/ocr/b/vehicleLicense", "image=" + kEncodedPicture},
    {"Driving_License", "/api/ocr/b/drivingLicense", "image=" + kEncodedPicture},
    {"Train_Ticket", "/api/ocr/b/trainTicket", "image=" + kEncodedPicture},
    {"Taxi_Receipt", "/api/ocr/b/taxiReceipt", "image=" + kEncodedPicture},
    {"Vat_Invoice", "/api/ocr/b/vatInvoice", "image=" + kEncodedPicture},
    {"Quota_Invoice", "/api/ocr/b/quotaInvoice", "image=" + kEncodedPicture},
};

TEST(RequestBody, EveryCallPostsItsBodyByteForByte) {
  ServicesProcess server;
  server.SetMode("ocr.record", "1");
  server.SetMode("ocr.reply", "canned");
  // The reply only has to end each call. What Run returns is dropped, because the test looks at
  // what was sent.
  server.SetMode("ocr.canned", "{}");
  ProgramFolder program(SettingsFor(server));
  std::vector<std::string> calls;
  for (const auto& row : kBodies) calls.push_back(row.call);
  program.Run(Fixture("one_pixel.png"), calls);

  auto records = server.Records();
  // Stops here on a wrong count, since the loop below indexes the records by row. A call that sent
  // nothing or posted twice would also shift every later comparison.
  ASSERT_EQ(records.size(), kBodies.size());
  for (size_t i = 0; i < kBodies.size(); ++i) {
    SCOPED_TRACE(kBodies[i].call);
    EXPECT_EQ(records[i]["method"].asString(), "POST");
    EXPECT_EQ(records[i]["path"].asString(), kBodies[i].path);
    EXPECT_EQ(records[i]["body"].asString(), kBodies[i].body);
  }
}

TEST(RequestBody, SecondTextEndpointSignsThePictureTextWithTheTime) {
  ServicesProcess server;
  server.SetMode("ocr.record", "1");
  server.SetMode("ocr.reply", "canned");
  server.SetMode("ocr.canned", "{}");
  ProgramFolder program(SettingsFor(server));
  // Taken before the probe starts, so the signed time lies at or a little after it; the tolerance
  // of 5 seconds below covers the start of the probe.
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  program.Run(Fixture("one_pixel.png"), {"GetText_JK"});

  auto records = server.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["path"].asString(), "/api/text/ocr");
  std::smatch parts;
  std::string body = records[0]["body"].asString();
  // regex_match has to cover the whole body, so an extra or reordered field fails. The groups are
  // the picture, the signature and the time; they point into body, which must therefore outlive
  // parts.
  ASSERT_TRUE(std::regex_match(body, parts, std::regex("image=(.*)&sign=([0-9a-f]{32})&time=([0-9]+)&lang=zh-CHS")));
  EXPECT_EQ(parts[1].str(), kEncodedPicture);
  long long time = std::stoll(parts[3].str());
  EXPECT_NEAR(double(time), double(now.count()), 5.0);
  // The picture text is shorter than the signed prefix, so all of it is signed.
  EXPECT_EQ(parts[2].str(), Md5Hex(kPictureBase64 + parts[3].str() + "ZrocrOcrSignKey0123456789abcdefg"));
}

}  // namespace
