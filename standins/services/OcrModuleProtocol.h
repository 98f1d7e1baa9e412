// The wire format of the OCR endpoints: form-encoded request fields (the pictures in
// them are Base64, decoded by common/Base64.h), lower-case MD5 signatures and JSON replies written as raw UTF-8.
#pragma once

#include <json/json.h>

#include <map>
#include <optional>
#include <string>

namespace services {

// Decodes an application/x-www-form-urlencoded body ("+" is a space, %XX a byte).
// A later duplicate of a field is ignored.
std::map<std::string, std::string> ParseFormBody(const std::string& body);

// 32 lower-case hexadecimal digits.
std::string Md5LowerHex(const std::string& bytes);

// Compact JSON with non-ASCII characters written as themselves, as the real service does.
std::string WriteReply(const Json::Value& reply);

// {"code": code, "msg": message, "data": {"errcode": errcode}}
Json::Value ErrorReply(int code, int errcode, const std::string& message);

}  // namespace services
