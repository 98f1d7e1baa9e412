// Reading the service's JSON replies. Replies are parsed as the UTF-8 they are sent in, and
// each text is converted to the ANSI code page only afterwards: converting the whole reply
// first would turn GBK characters whose second byte is a backslash into JSON escapes.
// A reply of an unexpected shape is reported, never allowed to end the program.
#pragma once

#include "ocrclient/PubData.h"
#include "webreq/webreq.h"

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scribon {

// Raised by the readers below when a value has the wrong type; it says what was found,
// for the log.
struct ReplyShapeError {
  std::string what;
};

// The member, or a null value when it is absent. A holder that is neither an object nor
// null is of the wrong shape.
const Json::Value& MemberOf(const Json::Value& holder, const char* name);

// A page's reply is far below 1 MiB: a larger one than this is refused unparsed, so that a
// hostile reply costs neither the parse nor the windows that would show it.
constexpr size_t kLargestReplyBytes = static_cast<size_t>(kWebreqLargestReply);
// Objects and arrays nested deeper than this make a reply unusable; a real one nests four.
constexpr int kDeepestReplyNesting = 1000;
// One text of a reply (a recognised line, a card field) is kept to this many UTF-8 bytes,
// over a thousand characters of any script: a longer one is cut at a character's start
// and ends in "…".
constexpr size_t kLongestTextBytes = 4096;

// A text, number or boolean as ANSI text (numbers in decimal, booleans "true"/"false");
// null gives "". Arrays and objects are of the wrong shape.
std::string AnsiText(const Json::Value& value);

// A whole number; null gives 0. Texts, arrays, objects and numbers out of range are of
// the wrong shape.
int IntegerOf(const Json::Value& value);

// No picture reaches this far: a box edge past it, up to the largest number JSON holds, is
// cut to it, and the windows cut the box to the picture. This also keeps their zoom
// arithmetic on boxes within the int range.
constexpr long long kFarthestBoxEdge = 1 << 24;
int BoxEdge(long double edge);

// The box from {"left","top","width","height"}; absent numbers count as 0. A negative
// size, or a value that is no number, is of the wrong shape and leaves the block as it was.
void ReadLocation(const Json::Value& location, tagScShape& block);

// The box of the second text endpoint from two corner texts "x,y" (top left, bottom right),
// each number read as atoi reads it. A first corner without a comma gives a box of zeros;
// a second one without a comma leaves right and bottom 0.
void ParseJkFramePoints(const std::string& first, const std::string& second, tagScShape& block);

// Reads the blocks out of a parsed reply. Nothing, or a ReplyShapeError, when the reply
// holds no result of the expected shape.
using ReplyReader = std::function<std::optional<std::vector<tagScShape>>(const Json::Value& reply)>;

// What a request came to: the blocks (code 0), or the code of its failure with, for a
// refusal or an unusable reply, what the log says about it.
struct ReplyOutcome {
  int code = PubData::kRecognised;
  std::vector<tagScShape> blocks;
  std::string problem;
};

// Sorts an answer (HTTP status or negated transport error, and body) into its outcome:
// no answer (6); an HTTP error status or an error reply, a refusal (7), or 3 when the
// service says it could not read the picture; a reply too large, not JSON, or one the
// reader finds nothing in, unusable (8); otherwise the blocks the reader gives.
ReplyOutcome ReadAnswer(std::int32_t status, const std::string& utf8Body, const ReplyReader& reader);

}  // namespace scribon
