#include "ReplyReading.h"

#include "CommonUtilities.h"
#include "ServiceLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace scribon {

namespace {

constexpr int kSuccess = 200;
// The service's error numbers for a picture it cannot decode or whose size it will not take.
constexpr int kPictureErrors[] = {216200, 216201, 216202};
// A value shown in the log is cut to this many bytes.
constexpr size_t kShownValueBytes = 80;

// The value as compact JSON, short enough for one log line.
std::string Shown(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  std::string text = Json::writeString(writer, value);
  if (text.size() > kShownValueBytes) text = text.substr(0, kShownValueBytes) + "...";
  return text;
}

[[noreturn]] void WrongShape(const char* expected, const Json::Value& found) {
  throw ReplyShapeError{std::string("expected ") + expected + ", found " + Shown(found)};
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
long EscapedUnit(const std::string& json, size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (!IsHex(json[i])) return -1;
  return std::stol(json.substr(at + 2, 4), nullptr, 16);
}

// Escapes that the parser would refuse or that would end a text early: a surrogate
// without its other half (the parser refuses the whole reply) and "\u0000" (which
// ends the text wherever it is handed on as a C string) become U+FFFD, as malformed
// UTF-8 does. Each is replaced in place by an escape of the same length. Every backslash
// of valid JSON starts an escape, so stepping over escapes whole keeps "\\u" apart.
int MendEscapes(std::string& json) {
  int mended = 0;
  for (size_t at = json.find('\\'); at != std::string::npos && at + 1 < json.size(); at = json.find('\\', at)) {
    const long unit = EscapedUnit(json, at);
    if (unit < 0) {
      at += 2;
      continue;
    }
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const long next = high ? EscapedUnit(json, at + 6) : -1;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      at += 12;
      continue;
    }
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) {
      json.replace(at + 2, 4, "FFFD");
      ++mended;
    }
    at += 6;
  }
  return mended;
}

// Parses the reply; on failure says why.
std::optional<Json::Value> Parse(const std::string& utf8Body, std::string& problem) {
  std::string mended;
  const std::string* text = &utf8Body;
  if (utf8Body.find("\\u") != std::string::npos) {
    mended = utf8Body;
    if (int count = MendEscapes(mended); count > 0) {
      LogReplyProblem(std::to_string(count) + " escaped lone surrogate or NUL character(s) read as U+FFFD");
      text = &mended;
    }
  }
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = kDeepestReplyNesting;
  std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
  Json::Value reply;
  std::string errors;
  try {
    if (parser->parse(text->data(), text->data() + text->size(), &reply, &errors)) return reply;
    std::replace(errors.begin(), errors.end(), '\n', ' ');
    problem = "not JSON: " + errors;
  } catch (const Json::Exception&) {
    // The parser throws only for its nesting limit.
    problem = "JSON nested deeper than " + std::to_string(kDeepestReplyNesting) + " levels";
  }
  return std::nullopt;
}

// An error reply: a numeric "code" other than 200.
bool IsErrorReply(const Json::Value& reply) {
  if (!reply.isObject()) return false;
  const Json::Value* code = reply.find("code", "code" + 4);
  return code && code->isIntegral() && !code->isBool() &&
         !(code->isConvertibleTo(Json::intValue) && code->asInt() == kSuccess);
}

// 3 when the reply names a picture the service could not read, else 7.
int RefusalCode(const Json::Value& reply) {
  const Json::Value* data = reply.isObject() ? reply.find("data", "data" + 4) : nullptr;
  const Json::Value* errcode = data && data->isObject() ? data->find("errcode", "errcode" + 7) : nullptr;
  if (errcode && errcode->isIntegral() && !errcode->isBool())
    for (int pictureError : kPictureErrors)
      if (errcode->asLargestInt() == pictureError) return PubData::kPictureUnreadable;
  return PubData::kRefused;
}

ReplyOutcome Failure(int code, std::string problem) { return {code, {}, std::move(problem)}; }

}  // namespace

const Json::Value& MemberOf(const Json::Value& holder, const char* name) {
  static const Json::Value kNull;
  if (holder.isNull()) return kNull;
  if (!holder.isObject()) WrongShape((std::string("an object holding \"") + name + "\"").c_str(), holder);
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
      const size_t length = size_t(end - begin);
      if (length <= kLongestTextBytes) return Utf8ToAcp(std::string(begin, length));
      size_t kept = kLongestTextBytes;
      // Never in the middle of a character: continuation bytes are 10xxxxxx.
      while (kept > 0 && (static_cast<unsigned char>(begin[kept]) & 0xC0) == 0x80) --kept;
      LogReplyProblem("a text of " + std::to_string(length) + " bytes cut to its first " + std::to_string(kept));
      return Utf8ToAcp(std::string(begin, kept) + "\xE2\x80\xA6");
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return value.asString();
    default:
      WrongShape("a text", value);
  }
}

int IntegerOf(const Json::Value& value) {
  if (value.isNull()) return 0;
  if (!value.isNumeric() || value.isBool() || !value.isConvertibleTo(Json::intValue)) WrongShape("a whole number", value);
  return value.asInt();
}

int BoxEdge(long double edge) {
  if (edge >= -kFarthestBoxEdge && edge <= kFarthestBoxEdge) return static_cast<int>(edge);
  const long long cut = edge < 0 ? -kFarthestBoxEdge : kFarthestBoxEdge;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.0Lf", edge);
  LogReplyProblem(std::string("a box edge of ") + shown + " cut to " + std::to_string(cut));
  return static_cast<int>(cut);
}

void ReadLocation(const Json::Value& location, tagScShape& block) {
  // Any number JSON holds, whole or not: a long double holds every 64-bit integer.
  auto number = [&location](const char* name) -> long double {
    const Json::Value& value = MemberOf(location, name);
    if (value.isNull()) return 0;
    if (!value.isNumeric() || value.isBool()) WrongShape("a number", value);
    if (value.isUInt64()) return static_cast<long double>(value.asUInt64());
    if (value.isInt64()) return static_cast<long double>(value.asInt64());
    return std::trunc(static_cast<long double>(value.asDouble()));
  };
  const long double left = number("left"), top = number("top"), width = number("width"), height = number("height");
  if (width < 0 || height < 0) WrongShape("a box of positive size", location);
  block.left = BoxEdge(left);
  block.top = BoxEdge(top);
  block.right = BoxEdge(left + width);
  block.bottom = BoxEdge(top + height);
}

ReplyOutcome ReadAnswer(std::int32_t status, const std::string& utf8Body, const ReplyReader& reader) {
  if (status == kWebreqReplyTooLargeAnnounced || status == kWebreqReplyTooLargeArriving)
    return Failure(PubData::kReplyUnusable,
                   "a reply larger than " + std::to_string(kLargestReplyBytes) + " bytes, cut off by the HTTP library");
  if (status <= 0) return Failure(PubData::kNoAnswer, "");
  if (utf8Body.size() > kLargestReplyBytes)
    return Failure(status / 100 == 2 ? PubData::kReplyUnusable : PubData::kRefused,
                   "a reply of " + std::to_string(utf8Body.size()) + " bytes, larger than " +
                       std::to_string(kLargestReplyBytes));
  std::string problem;
  std::optional<Json::Value> reply = Parse(utf8Body, problem);
  // An error status is the service answering, whatever its body: a refusal or an error page.
  if (status / 100 != 2)
    return Failure(reply ? RefusalCode(*reply) : PubData::kRefused, "HTTP status " + std::to_string(status));
  if (!reply) return Failure(PubData::kReplyUnusable, problem);
  try {
    if (auto blocks = reader(*reply)) return {PubData::kRecognised, std::move(*blocks), ""};
    problem = "no result in " + Shown(*reply);
  } catch (const ReplyShapeError& error) {
    problem = error.what;
  } catch (const Json::Exception& error) {
    problem = error.what();
  }
  if (IsErrorReply(*reply)) return Failure(RefusalCode(*reply), "error reply " + Shown(*reply));
  return Failure(PubData::kReplyUnusable, problem);
}

}  // namespace scribon
