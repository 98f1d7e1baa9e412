// The card, ticket and invoice kinds of the stand-in OCR service: each kind's endpoint, the
// reply object its client reads, and how its fields are found in the recognised lines.
#pragma once

#include "OcrModuleEngines.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace services {

struct CardField {
  const char* key;                  // the reply key the client reads
  std::vector<const char*> labels;  // what such documents print in front of the value (UTF-8)
};

enum class CardValueShape {
  WordsAndLocation,  // {"words": text, "location": {left, top, width, height}}
  PlainValue,        // the text itself
};

struct CardKind {
  const char* path;
  const char* side;         // "front" or "back" for the two identity-card sides, else null
  const char* replyObject;  // member of "data" that holds the fields
  CardValueShape shape;
  std::vector<CardField> fields;
};

const std::vector<CardKind>& CardKinds();

// The kinds served at one path (the identity card has two, told apart by idCardSide).
std::vector<const CardKind*> CardKindsAt(const std::string& path);

// The whole reply for a kind. Fields come from the fixture where it names them (a text, a
// number, or for the words-and-location shape a complete object), then from the lines.
Json::Value BuildCardReply(const CardKind& kind, const std::vector<RecognizedLine>& lines, const Json::Value& fixture);

}  // namespace services
