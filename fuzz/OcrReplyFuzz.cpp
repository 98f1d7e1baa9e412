// The OCR service's replies through the library's reply readers: the general text
// form (words with a location box), the grouped form (frames of corner texts) and a
// card's fields. A box that is read must have no negative size.
#include <string>

#include "FuzzSupport.h"
#include "ReplyReading.h"

namespace {

using scribon::MemberOf;

std::optional<std::vector<tagScShape>> ReadEveryForm(const Json::Value& reply) {
  std::vector<tagScShape> blocks;
  scribon::IntegerOf(MemberOf(reply, "code"));
  const Json::Value& data = MemberOf(reply, "data");
  for (const auto& word : MemberOf(data, "words_result")) {
    tagScShape block;
    block.text = scribon::AnsiText(MemberOf(word, "words"));
    scribon::ReadLocation(MemberOf(word, "location"), block);
    fuzz::Check(block.right >= block.left && block.bottom >= block.top, "a location box of negative size");
    blocks.push_back(block);
  }
  for (const auto& item : MemberOf(data, "result")) {
    tagScShape block;
    block.text = scribon::AnsiText(MemberOf(item, "content"));
    block.groupId = scribon::IntegerOf(MemberOf(item, "groupID"));
    const Json::Value& frame = MemberOf(item, "frame");
    if (frame.isArray()) scribon::ParseJkFramePoints(scribon::AnsiText(frame[0]), scribon::AnsiText(frame[2]), block);
    blocks.push_back(block);
  }
  const Json::Value& fields = MemberOf(data, "card");
  if (fields.isObject()) {
    for (const auto& name : fields.getMemberNames()) {
      tagScShape block;
      block.text = scribon::AnsiText(MemberOf(MemberOf(fields, name.c_str()), "words"));
      blocks.push_back(block);
    }
  }
  return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  // Whatever its shape, an answer is sorted into its blocks or its failure; with an error
  // status it is a refusal.
  for (std::int32_t status : {200, 500}) {
    const int code = scribon::ReadAnswer(status, reply, ReadEveryForm).code;
    if (code != PubData::kRecognised && code != PubData::kPictureUnreadable && code != PubData::kRefused &&
        code != PubData::kReplyUnusable)
      __builtin_trap();
    if (status == 500 && code == PubData::kRecognised) __builtin_trap();
  }
  return 0;
}
