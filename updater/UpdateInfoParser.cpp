/*
 * Parses the description with JsonCpp and turns each object of its "update" array into an UpInfo,
 * checking the kind of every value before reading it so that one odd value costs only itself.
 */
#include "UpdateInfoParser.h"

#include <json/json.h>

#include <memory>

#include "platform/codepage.h"

namespace {

std::string TextOf(const Json::Value& entry, const char* key) {
  // On a const value a missing key yields a null value and inserts nothing, so a missing key and a
  // wrong kind take the same path.
  const Json::Value& value = entry[key];
  return value.isString() ? Utf8ToAnsi(value.asString()) : std::string();
}

// A number that does not fit an int, or a fraction, is as unexpected as a text here.
int IntegerOf(const Json::Value& entry, const char* key) {
  const Json::Value& value = entry[key];
  return value.isInt() ? value.asInt() : 0;
}

void ReadEntry(const Json::Value& element, UpInfo& info) {
  info.upver = TextOf(element, "upver");
  info.exeurl = TextOf(element, "exeurl");
  info.zipurl = TextOf(element, "zipurl");
  info.exesha256 = TextOf(element, "exesha256");
  info.zipsha256 = TextOf(element, "zipsha256");
  info.type = IntegerOf(element, "type");
  info.notify = IntegerOf(element, "notify");
  info.manual = IntegerOf(element, "manual");
  info.on = IntegerOf(element, "on");
  const Json::Value& lines = element["msg"];
  if (lines.isArray()) {
    // A line that is not text becomes an empty one, so the later lines keep their index.
    for (Json::ArrayIndex i = 0; i < lines.size(); ++i)
      info.msg[static_cast<int>(i)] = lines[i].isString() ? Utf8ToAnsi(lines[i].asString()) : std::string();
  }
  const Json::Value& versions = element["srcver"];
  if (versions.isArray()) {
    for (const Json::Value& version : versions)
      if (version.isString()) info.srcver[Utf8ToAnsi(version.asString())] = 1;
  }
}

}  // namespace

bool ParseUpdateInfo(const std::string& utf8Text, UpInfoMap& entries) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // JsonCpp throws on some input instead of returning false, for example on nesting that is too
  // deep.
  try {
    if (!reader->parse(utf8Text.data(), utf8Text.data() + utf8Text.size(), &root, &errors)) return false;
    // Valid JSON of another shape is no error; it just adds no entries.
    if (!root.isObject()) return true;
    const Json::Value& update = root["update"];
    if (!update.isArray()) return true;
    for (Json::ArrayIndex i = 0; i < update.size(); ++i) {
      // A skipped element leaves a gap: an object, a number and an object give the entries 0 and
      // 2.
      if (!update[i].isObject()) continue;
      UpInfo info;
      ReadEntry(update[i], info);
      entries[static_cast<int>(i)] = std::move(info);
    }
  } catch (const Json::Exception&) {
    return false;
  }
  return true;
}
