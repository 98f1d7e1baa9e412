// General text: the signed endpoint that every text recognition of the program uses, and
// the second text endpoint, signed with a time stamp, that scribon offers beside it.
#include "OcrService.h"
#include "RecognitionRequest.h"
#include "RequestEncoding.h"
#include "ocrclient/PubData.h"

#include <chrono>
#include <cstdlib>

namespace PubData {
namespace {

using scribon::EncodedPicture;
using scribon::MemberOf;

constexpr const char* kProductWord = "zrocr";
constexpr size_t kSignedPrefixLength = 1024;
constexpr int kSuccess = 200;

std::string GeneralTextBody(const EncodedPicture& picture) {
  std::string sign = scribon::LowerMd5(kProductWord + scribon::LowerMd5(picture.bytes) + scribon::OcrSignKey());
  return "image=" + picture.encoded + "&soft=" + kProductWord +
         "&paragraph=0&probability=0&language_type=CHN_ENG" + "&sign=" + sign;
}

// A reply whose code is not 200 is a service error (a refused signature, a picture it could
// not read): it is reported as a failure, never handed on as recognised text.
std::optional<std::vector<tagScShape>> ReadGeneralText(const Json::Value& reply) {
  if (scribon::IntegerOf(MemberOf(reply, "code")) != kSuccess) return std::nullopt;
  const Json::Value& words = MemberOf(MemberOf(reply, "data"), "words_result");
  if (!words.isArray()) return std::nullopt;
  std::vector<tagScShape> blocks;
  for (const auto& word : words) {
    tagScShape block;
    block.text = scribon::AnsiText(MemberOf(word, "words"));
    scribon::ReadLocation(MemberOf(word, "location"), block);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::string TimeStamp() {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return std::to_string(static_cast<long long>(seconds.count()));
}

std::optional<std::vector<tagScShape>> ReadGroupedText(const Json::Value& reply) {
  if (scribon::IntegerOf(MemberOf(reply, "code")) != kSuccess) return std::nullopt;
  const Json::Value& result = MemberOf(MemberOf(reply, "data"), "result");
  if (!result.isNull() && !result.isArray()) return std::nullopt;
  std::vector<tagScShape> blocks;
  for (const auto& item : result) {
    tagScShape block;
    block.text = scribon::AnsiText(MemberOf(item, "content"));
    block.groupId = scribon::IntegerOf(MemberOf(item, "groupID"));
    const Json::Value& frame = MemberOf(item, "frame");
    if (!frame.isNull() && !frame.isArray()) return std::nullopt;
    scribon::ParseJkFramePoints(scribon::AnsiText(frame[0]), scribon::AnsiText(frame[2]), block);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace

int CPubData::GetText_BD(std::wstring& picturePath, std::vector<tagScShape>& blocks) {
  return scribon::RunRecognition(picturePath, {"/api/ocr/b/accurate", GeneralTextBody, ReadGeneralText}, blocks);
}

int CPubData::GetText_JK(std::wstring& picturePath, std::vector<tagScShape>& blocks) {
  std::string time = TimeStamp();
  auto body = [&time](const EncodedPicture& picture) {
    std::string sign = scribon::LowerMd5(picture.base64.substr(0, kSignedPrefixLength) + time + scribon::OcrSignKey());
    return "image=" + picture.encoded + "&sign=" + sign + "&time=" + time + "&lang=zh-CHS";
  };
  return scribon::RunRecognition(picturePath, {"/api/text/ocr", body, ReadGroupedText}, blocks);
}

}  // namespace PubData

namespace scribon {

void ParseJkFramePoints(const std::string& first, const std::string& second, tagScShape& block) {
  auto split = [](const std::string& corner, int& x, int& y) {
    size_t comma = corner.find(',');
    if (comma == std::string::npos) return false;
    // strtoll, unlike atoi, has a defined result for numbers past the int range.
    x = BoxEdge(static_cast<long double>(std::strtoll(corner.substr(0, comma).c_str(), nullptr, 10)));
    y = BoxEdge(static_cast<long double>(std::strtoll(corner.substr(comma + 1).c_str(), nullptr, 10)));
    return true;
  };
  block.left = block.top = block.right = block.bottom = 0;
  if (!split(first, block.left, block.top)) {
    block.left = block.top = 0;
    return;
  }
  if (!split(second, block.right, block.bottom)) block.right = block.bottom = 0;
}

}  // namespace scribon
