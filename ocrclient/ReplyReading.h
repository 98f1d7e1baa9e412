// Reading the service's JSON replies. Replies are parsed as the UTF-8 they are sent in, and
// each text is converted to the ANSI code page only afterwards: converting the whole reply
// first would turn GBK characters whose second byte is a backslash into JSON escapes.
// A reply of an unexpected shape is reported, never allowed to end the program.
#pragma once

#include "ocrclient/PubData.h"
#include "webreq/webreq.h"

#include <json/json.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scribon {

// Raised by the readers below when a value has the wrong type; ReadReply turns it into a
// failed read.
struct ReplyShapeError {};

// The member, or a null value when it is absent. A holder that is neither an object nor
// null is of the wrong shape.
const Json::Value& MemberOf(const Json::Value& holder, const char* name);

// A page's reply is far below 1 MiB: a larger one than this is refused unparsed, so that a
// hostile reply costs neither the parse nor the windows that would show it.
constexpr size_t kLargestReplyBytes = static_cast<size_t>(kWebreqLargestReply);
// One text of a reply (a recognised line, a card field) is kept to this many UTF-8 bytes,
// over a thousand characters of any script: a longer one is cut at a character's start.
constexpr size_t kLongestTextBytes = 4096;

// A text, number or boolean as ANSI text (numbers in decimal, booleans "true"/"false");
// null gives "". Arrays and objects are of the wrong shape.
std::string AnsiText(const Json::Value& value);

// A whole number; null gives 0. Texts, arrays, objects and numbers out of range are of
// the wrong shape.
int IntegerOf(const Json::Value& value);

// No picture reaches this far; a box edge past it is of the wrong shape, which also
// keeps the windows' zoom arithmetic on boxes within the int range.
constexpr long long kFarthestBoxEdge = 1 << 24;
// The edge as an int, or the wrong shape when it lies past kFarthestBoxEdge either way.
int BoxEdge(long long edge);

// The box from {"left","top","width","height"}; absent numbers count as 0. A negative
// size, or an edge past kFarthestBoxEdge, is of the wrong shape.
void ReadLocation(const Json::Value& location, tagScShape& block);

// The box of the second text endpoint from two corner texts "x,y" (top left, bottom right),
// each number read as atoi reads it (a number past kFarthestBoxEdge is of the wrong shape). A first corner without a comma gives a box of zeros;
// a second one without a comma leaves right and bottom 0.
void ParseJkFramePoints(const std::string& first, const std::string& second, tagScShape& block);

// Parses the reply (comments tolerated) and hands it to the reader. Nothing when the reply
// is larger than kLargestReplyBytes or not JSON, the reader finds it of the wrong shape, or the reader gives nothing.
using ReplyReader = std::function<std::optional<std::vector<tagScShape>>(const Json::Value& reply)>;
std::optional<std::vector<tagScShape>> ReadReply(const std::string& utf8Reply, const ReplyReader& reader);

// The recognition code of a reply that gave no blocks: 3 when the service says it could not
// read the picture, 7 for any other error reply (a numeric "code" other than 200: a refused
// signature or parameter), 6 for everything else (no reply, not JSON, no result).
int FailedReplyCode(const std::string& utf8Reply);

}  // namespace scribon
