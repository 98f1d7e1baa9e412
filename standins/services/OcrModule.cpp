// The OCR service: general text (signed), the second text endpoint (signed with a time
// stamp) and the ten card, ticket and invoice kinds.
//
// Test modes (GET /__control/mode?name=N&value=V):
//   ocr.record     "1": record every OCR request (read back with /__control/records)
//   ocr.reply      "canned": answer ocr.canned as it stands; "malformed": a text that is not
//                  JSON; "empty": an empty body; "slow": answer normally after ocr.delay_ms;
//                  "none": hold the request for ocr.delay_ms, then cut the connection with
//                  no reply at all
//   ocr.canned     the body that the canned mode answers
//   ocr.canned_file  a file whose content the canned mode answers instead (a body too
//                  large for a query string)
//   ocr.canned_status  the HTTP status of the canned answer (default 200)
//   ocr.delay_ms   milliseconds for "slow" (default 1500) and "none" (default 30000)
//   ocr.sign_key   the signing key, in place of the default that the client also has
//   ocr.split      "0": read every page with one engine, never split into pieces
//   ocr.refuse     a text: a general-text picture in which it is recognised is refused
//                  with a service error, as the real service refuses a page now and then
//   ocr.fixture.D  card fields (a JSON object) for the picture whose lower-case MD5 is D;
//                  the file ocr/D.json in the data folder does the same
#include "Modules.h"
#include "OcrModuleCards.h"
#include "OcrModuleEngines.h"
#include "OcrModuleProtocol.h"
#include "common/Base64.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

namespace services {
namespace {

// The same default as the client's [ocr] sign_key setting.
constexpr const char* kDefaultSignKey = "ZrocrOcrSignKey0123456789abcdefg";
constexpr const char* kProductWord = "zrocr";
// The second text endpoint signs only the start of the picture text.
constexpr size_t kSignedPrefixLength = 1024;

enum ErrorCode {
  kMissingImage = 216101,
  kNotAPicture = 216201,
  kBadSignature = 216015,
  kBadParameter = 216100,
  kInternalError = 282000,
};

struct OcrService {
  ServerState& state;
  const ServerOptions& options;
  RecognizerPool recognizer;

  int DelayMilliseconds(int fallback) const {
    try {
      return std::stoi(state.Mode("ocr.delay_ms", std::to_string(fallback)));
    } catch (const std::exception&) {
      return fallback;
    }
  }

  std::string SignKey() const { return state.Mode("ocr.sign_key", kDefaultSignKey); }

  RecognitionResult Recognize(const std::string& picture) {
    return recognizer.Recognize(picture, state.Mode("ocr.split") != "0");
  }

  Json::Value Fixture(const std::string& pictureDigest) const {
    std::string text = state.Mode("ocr.fixture." + pictureDigest);
    if (text.empty() && !options.dataDir.empty()) {
      std::ifstream file(options.dataDir + "/ocr/" + pictureDigest + ".json", std::ios::binary);
      std::stringstream content;
      content << file.rdbuf();
      text = content.str();
    }
    Json::Value fixture;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream stream(text);
    if (text.empty() || !Json::parseFromStream(reader, stream, &fixture, &errors)) return Json::Value();
    return fixture;
  }
};

using Form = std::map<std::string, std::string>;
using Answer = std::function<Json::Value(const Form&)>;

void SendJson(httplib::Response& response, const Json::Value& reply) {
  response.set_content(WriteReply(reply), "application/json;charset=utf-8");
}

// Applies the test modes; true when the request has been answered (or cut) already.
bool AnswerByMode(OcrService& service, httplib::Response& response) {
  std::string mode = service.state.Mode("ocr.reply");
  if (mode == "canned") {
    const std::string file = service.state.Mode("ocr.canned_file");
    std::string body = service.state.Mode("ocr.canned");
    if (!file.empty()) {
      std::ifstream in(file, std::ios::binary);
      body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    response.set_content(body, "application/json;charset=utf-8");
    try {
      response.status = std::stoi(service.state.Mode("ocr.canned_status", "200"));
    } catch (const std::exception&) {
      response.status = 200;
    }
  } else if (mode == "malformed") {
    response.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
  } else if (mode == "empty") {
    response.set_content("", "application/json");
  } else if (mode == "none") {
    std::this_thread::sleep_for(std::chrono::milliseconds(service.DelayMilliseconds(30000)));
    // A provider that gives up before writing anything makes the server drop the connection.
    response.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink&) { return false; });
  } else {
    if (mode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(service.DelayMilliseconds(1500)));
    return false;
  }
  return true;
}

// OCR pictures arrive as large form bodies, which the server's own form parser refuses
// beyond a few kilobytes; these endpoints therefore read and decode their bodies themselves.
void Serve(httplib::Server& server, OcrService& service, const std::string& path, Answer answer) {
  server.Post(path, [&service, answer](const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& content) {
    std::string body;
    content([&body](const char* data, size_t length) {
      body.append(data, length);
      return true;
    });
    if (service.state.Mode("ocr.record") == "1") {
      httplib::Request recorded = request;
      recorded.body = body;
      service.state.Record(recorded);
    }
    if (AnswerByMode(service, response)) return;
    SendJson(response, answer(ParseFormBody(body)));
  });
}

std::optional<std::string> FormPicture(const Form& form) {
  auto image = form.find("image");
  if (image == form.end() || image->second.empty()) return std::nullopt;
  return DecodeBase64(image->second);
}

std::string FieldOf(const Form& form, const std::string& name) {
  auto found = form.find(name);
  return found == form.end() ? std::string() : found->second;
}

Json::Value AnswerGeneralText(OcrService& service, const Form& form) {
  auto picture = FormPicture(form);
  if (!picture) return ErrorReply(400, kMissingImage, "image missing or not Base64");
  std::string expected = Md5LowerHex(kProductWord + Md5LowerHex(*picture) + service.SignKey());
  if (FieldOf(form, "soft") != kProductWord || FieldOf(form, "sign") != expected)
    return ErrorReply(403, kBadSignature, "sign check failed");
  auto lines = service.Recognize(*picture);
  if (!lines) return ErrorReply(400, kNotAPicture, "image format error");
  const std::string refused = service.state.Mode("ocr.refuse");
  for (const auto& line : *lines)
    if (!refused.empty() && line.text.find(refused) != std::string::npos)
      return ErrorReply(500, kInternalError, "internal error");
  Json::Value reply;
  reply["code"] = 200;
  reply["msg"] = "success";
  Json::Value& words = reply["data"]["words_result"] = Json::Value(Json::arrayValue);
  for (const auto& line : *lines) {
    Json::Value word;
    word["words"] = line.text;
    word["location"]["left"] = line.left;
    word["location"]["top"] = line.top;
    word["location"]["width"] = line.width;
    word["location"]["height"] = line.height;
    words.append(word);
  }
  reply["data"]["words_result_num"] = int(lines->size());
  return reply;
}

std::string Corner(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

Json::Value AnswerTextWithGroups(OcrService& service, const Form& form) {
  std::string pictureText = FieldOf(form, "image");
  auto picture = FormPicture(form);
  if (!picture) return ErrorReply(400, kMissingImage, "image missing or not Base64");
  std::string time = FieldOf(form, "time");
  std::string expected = Md5LowerHex(pictureText.substr(0, kSignedPrefixLength) + time + service.SignKey());
  if (time.empty() || FieldOf(form, "sign") != expected) return ErrorReply(403, kBadSignature, "sign check failed");
  auto lines = service.Recognize(*picture);
  if (!lines) return ErrorReply(400, kNotAPicture, "image format error");
  Json::Value reply;
  reply["code"] = 200;
  reply["msg"] = "success";
  Json::Value& result = reply["data"]["result"] = Json::Value(Json::arrayValue);
  for (const auto& line : *lines) {
    int right = line.left + line.width, bottom = line.top + line.height;
    Json::Value item;
    item["content"] = line.text;
    item["groupID"] = line.block;
    for (auto corner : {Corner(line.left, line.top), Corner(right, line.top), Corner(right, bottom), Corner(line.left, bottom)})
      item["frame"].append(corner);
    result.append(item);
  }
  return reply;
}

Json::Value AnswerCard(OcrService& service, const std::vector<const CardKind*>& kinds, const Form& form) {
  auto picture = FormPicture(form);
  if (!picture) return ErrorReply(400, kMissingImage, "image missing or not Base64");
  const CardKind* kind = kinds.front();
  if (kind->side) {
    std::string side = FieldOf(form, "idCardSide");
    kind = nullptr;
    for (const CardKind* candidate : kinds)
      if (side == candidate->side) kind = candidate;
    if (!kind) return ErrorReply(400, kBadParameter, "idCardSide must be front or back");
  }
  Json::Value fixture = service.Fixture(Md5LowerHex(*picture));
  std::vector<RecognizedLine> lines;
  bool fixtureCoversAll = fixture.isObject();
  for (const auto& field : kind->fields) fixtureCoversAll = fixtureCoversAll && fixture.isMember(field.key);
  if (!fixtureCoversAll) {
    auto recognized = service.Recognize(*picture);
    if (!recognized) return ErrorReply(400, kNotAPicture, "image format error");
    lines = std::move(*recognized);
  }
  return BuildCardReply(*kind, lines, fixture);
}

}  // namespace

void RegisterOcr(httplib::Server& server, ServerState& state, const ServerOptions& options) {
  // The service lives as long as the process; the server keeps references to it.
  static OcrService* service = new OcrService{state, options, RecognizerPool()};
  Serve(server, *service, "/api/ocr/b/accurate", [](const Form& form) { return AnswerGeneralText(*service, form); });
  Serve(server, *service, "/api/text/ocr", [](const Form& form) { return AnswerTextWithGroups(*service, form); });
  std::vector<std::string> paths;
  for (const auto& kind : CardKinds())
    if (std::find(paths.begin(), paths.end(), kind.path) == paths.end()) paths.push_back(kind.path);
  for (const auto& path : paths) {
    auto kinds = CardKindsAt(path);
    Serve(server, *service, path, [kinds](const Form& form) { return AnswerCard(*service, kinds, form); });
  }
}

}  // namespace services
