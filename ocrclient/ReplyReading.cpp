#include "ReplyReading.h"

#include "CommonUtilities.h"

#include <algorithm>
#include <memory>

namespace scribon {

const Json::Value& MemberOf(const Json::Value& holder, const char* name) {
  static const Json::Value kNull;
  if (holder.isNull()) return kNull;
  if (!holder.isObject()) throw ReplyShapeError();
  const Json::Value* member = holder.find(name, name + std::char_traits<char>::length(name));
  return member ? *member : kNull;
}

std::string AnsiText(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return "";
    case Json::stringValue: {
      const char *begin = nullptr, *end = nullptr;
      value.getString(&begin, &end);
      size_t kept = std::min(size_t(end - begin), kLongestTextBytes);
      // Never in the middle of a character: continuation bytes are 10xxxxxx.
      while (kept > 0 && begin + kept < end && (static_cast<unsigned char>(begin[kept]) & 0xC0) == 0x80) --kept;
      return Utf8ToAcp(std::string(begin, kept));
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return value.asString();
    default:
      throw ReplyShapeError();
  }
}

int IntegerOf(const Json::Value& value) {
  if (value.isNull()) return 0;
  if (!value.isNumeric() || value.isBool() || !value.isConvertibleTo(Json::intValue)) throw ReplyShapeError();
  return value.asInt();
}

int BoxEdge(long long edge) {
  if (edge < -kFarthestBoxEdge || edge > kFarthestBoxEdge) throw ReplyShapeError();
  return static_cast<int>(edge);
}

void ReadLocation(const Json::Value& location, tagScShape& block) {
  const long long left = IntegerOf(MemberOf(location, "left"));
  const long long top = IntegerOf(MemberOf(location, "top"));
  const long long width = IntegerOf(MemberOf(location, "width"));
  const long long height = IntegerOf(MemberOf(location, "height"));
  if (width < 0 || height < 0) throw ReplyShapeError();
  block.left = BoxEdge(left);
  block.top = BoxEdge(top);
  block.right = BoxEdge(left + width);
  block.bottom = BoxEdge(top + height);
}

std::optional<std::vector<tagScShape>> ReadReply(const std::string& utf8Reply, const ReplyReader& reader) {
  if (utf8Reply.size() > kLargestReplyBytes) return std::nullopt;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
  Json::Value reply;
  std::string errors;
  try {
    if (!parser->parse(utf8Reply.data(), utf8Reply.data() + utf8Reply.size(), &reply, &errors)) return std::nullopt;
    return reader(reply);
  } catch (const ReplyShapeError&) {
    return std::nullopt;
  } catch (const Json::Exception&) {
    return std::nullopt;
  }
}

namespace {

constexpr int kNoResult = 6;
constexpr int kPictureUnreadable = 3;
constexpr int kRefused = 7;
constexpr int kSuccess = 200;
// The service's error numbers for a picture it cannot decode or whose size it will not take.
constexpr int kPictureErrors[] = {216200, 216201, 216202};

}  // namespace

int FailedReplyCode(const std::string& utf8Reply) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
  Json::Value reply;
  std::string errors;
  try {
    if (!parser->parse(utf8Reply.data(), utf8Reply.data() + utf8Reply.size(), &reply, &errors) || !reply.isObject())
      return kNoResult;
    const Json::Value& code = MemberOf(reply, "code");
    if (!code.isIntegral() || code.isBool() || IntegerOf(code) == kSuccess) return kNoResult;
    const Json::Value& data = MemberOf(reply, "data");
    const Json::Value& errcode = data.isObject() ? MemberOf(data, "errcode") : Json::Value::nullSingleton();
    if (errcode.isIntegral() && !errcode.isBool())
      for (int pictureError : kPictureErrors)
        if (errcode.asLargestInt() == pictureError) return kPictureUnreadable;
    return kRefused;
  } catch (const ReplyShapeError&) {
    return kNoResult;
  } catch (const Json::Exception&) {
    return kNoResult;
  }
}

}  // namespace scribon
