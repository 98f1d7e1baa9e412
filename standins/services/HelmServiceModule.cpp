// The service client's endpoints: the update check with the settings it hands out,
// the usage-statistics upload (decrypted, its signature checked, its body read and
// recorded), and feedback and report. The statistics are opened with OpenSSL, an
// implementation independent of the client's own cipher, so a test that passes
// here shows the client's cipher, padding and encoding agree with the standard.
//
// Modes (GET /__control/mode?name=...&value=...):
//   helm.update.reply   normal (default) | silent (answers only after helm.silent_ms,
//                       default 5000) | notjson | code500 | wrongshape
//   helm.update.offer   0 (default) | 1 (an update is offered) | quiet (offered, to be
//                       applied without asking)
//   helm.update.md5     the package digest the offer gives (a fixed one by default)
//   helm.qq_url, helm.sold_qq_url   the contact addresses handed out; "-" leaves the key out
//   helm.cipher_key, helm.sign_text the statistics secrets; by default those of
//                       settings.ini beside the server, as the client reads them
//   helm.count.delay_ms the statistics upload is answered only after this long
//                       (recorded at once), as a distant service would
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <json/json.h>

#include "Modules.h"
#include "common/Settings.h"

namespace services {
namespace {

// The secrets come from the settings file the client reads, so the two always agree.
std::string CipherKey(const ServerState& state) {
  return state.Mode("helm.cipher_key", ReadSetting("service", "cipher_key", kDefaultServiceCipherKey));
}

std::string SignText(const ServerState& state) {
  return state.Mode("helm.sign_text", ReadSetting("service", "sign_text", kDefaultServiceSignText));
}

std::string WriteCompact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

bool ParseJson(const std::string& text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

// The product's copyright notice as the service gives it: paragraphs ended by a
// carriage return, as the notice window splits and measures them.
constexpr char kCopyrightNotice[] =
    "本软件（VelmoraOCR文字识别，包括程序、界面、图标、帮助文档及其后续更新）的著作权及其他知识产权归开发者所有，"
    "受《中华人民共和国著作权法》及相关国际条约的保护。\r"
    "您可以在自己的计算机上安装和使用本软件，用于识别您有权处理的图片、屏幕截图和PDF文件中的文字，"
    "以及身份证、银行卡、名片、票据和发票等证件票据上的信息。\r"
    "未经开发者书面许可，任何单位和个人不得复制、修改、出租、出借、转售或以其他方式传播本软件的全部或部分内容，"
    "也不得对本软件进行反向工程、反向编译或反汇编，法律明确允许的情形除外。\r"
    "文字识别需要连接识别服务：您提交的图片或页面只用于完成本次识别，识别结果保存在您自己的计算机上。\r"
    "本软件在退出时上传各项功能的使用次数，用于改进产品；上传的内容不包含您的文件和个人信息。\r"
    "识别结果可能与原文存在差异，请在使用前核对。对因使用识别结果而造成的任何直接或间接损失，"
    "开发者在法律允许的范围内不承担责任。\r"
    "本软件使用的第三方组件，其版权归各自的权利人所有，并按各自的许可条款使用。\r"
    "本软件的更新通过菜单中的“检查更新”提供；安装更新即表示您同意更新版本所附的声明。\r"
    "使用本软件即表示您已阅读并同意上述条款。如有疑问，请通过菜单中的“帮助中心”或客服与我们联系。\r"
    "\r"
    "版权所有 © 2026 VelmoraOCR 保留一切权利。";

Json::Value UpdateReply(const ServerState& state) {
  Json::Value reply;
  reply["code"] = 200;
  reply["msg"] = "成功";
  Json::Value settings(Json::objectValue);
  const std::string qq = state.Mode("helm.qq_url", "https://service.example/contact");
  const std::string afterSales = state.Mode("helm.sold_qq_url", "https://service.example/after-sales");
  if (qq != "-") settings["qq_url"] = qq;
  if (afterSales != "-") settings["sold_qq_url"] = afterSales;
  settings["website"] = "https://www.example.com/ocr";
  settings["copyright"] = kCopyrightNotice;
  settings["helpsite"] = "https://help.example.com/ocr";
  reply["data"]["settings"] = settings;

  const std::string offer = state.Mode("helm.update.offer", "0");
  if (offer == "1" || offer == "quiet") {
    Json::Value update;
    update["ver"] = "20261217";
    update["setupurl"] = "https://download.example.com/zrocr/pkg.zip";
    update["md5"] = state.Mode("helm.update.md5", "0123456789ABCDEF0123456789ABCDEF");
    update["iszip"] = 1;
    update["isquietly"] = offer == "quiet" ? 1 : 0;
    update["param"] = "/S";
    update["setupname"] = "pkg.zip";
    update["msg"] = "修复了若干问题";
    update["size"] = "12.5MB";
    reply["data"]["update"] = update;
  }
  return reply;
}

void HandleUpdateCheck(ServerState& state, const httplib::Request& request, httplib::Response& response) {
  state.Record(request);
  const std::string mode = state.Mode("helm.update.reply", "normal");
  if (mode == "silent") {
    const long delay = std::strtol(state.Mode("helm.silent_ms", "5000").c_str(), nullptr, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay > 0 ? delay : 5000));
  }
  if (mode == "notjson") {
    response.set_content("<html><body>service unavailable</body></html>", "text/html");
    return;
  }
  if (mode == "code500") {
    Json::Value reply;
    reply["code"] = 500;
    reply["msg"] = "服务器内部错误";
    response.set_content(WriteCompact(reply), "application/json");
    return;
  }
  if (mode == "wrongshape") {
    response.set_content(R"({"code":"200","msg":7,"data":{"update":[1,2],"settings":{"qq_url":5,"website":["x"]}}})",
                         "application/json");
    return;
  }
  response.set_content(WriteCompact(UpdateReply(state)), "application/json");
}

std::string Base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return {};
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

// AES-128-ECB with PKCS#7 padding; false when the key, the length or the padding is wrong.
bool Decrypt(const std::string& key, const std::string& cipher, std::string& plain) {
  if (key.size() < 16 || cipher.empty() || cipher.size() % 16 != 0) return false;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         nullptr) != 1)
    return false;
  plain.assign(cipher.size() + 16, '\0');
  int written = 0, finalWritten = 0;
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  if (EVP_DecryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(cipher.data()),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1)
    return false;
  plain.resize(static_cast<size_t>(written + finalWritten));
  return true;
}

std::string Md5UpperHex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof(pair), "%02X", digest[i]);
    hex += pair;
  }
  return hex;
}

void HandleStatsPush(ServerState& state, const httplib::Request& request, httplib::Response& response) {
  httplib::Request recorded = request;
  std::string data;
  if (request.body.rfind("data=", 0) == 0) data = httplib::detail::decode_url(request.body.substr(5), false);

  std::string envelopeText;
  const bool decrypted = Decrypt(CipherKey(state), Base64Decode(data), envelopeText);
  Json::Value envelope, body;
  const bool envelopeParsed = decrypted && ParseJson(envelopeText, envelope) && envelope.isObject();
  bool signatureValid = false;
  std::string events;
  if (envelopeParsed && envelope["mid"].isString() && envelope["time"].isString() && envelope["sign"].isString()) {
    const std::string expected =
        Md5UpperHex(envelope["time"].asString() + envelope["mid"].asString() +
                    SignText(state));
    signatureValid = expected == envelope["sign"].asString();
  }
  if (envelopeParsed && envelope["body"].isString() && ParseJson(envelope["body"].asString(), body) &&
      body.isObject() && body["gnlist"]["datas"].isArray()) {
    for (const Json::Value& event : body["gnlist"]["datas"]) {
      if (!events.empty()) events += ",";
      events += event["id"].asString() + "|" + event["ts"].asString();
    }
  }
  recorded.body = envelopeText;
  recorded.params.emplace("decrypted", decrypted ? "1" : "0");
  recorded.params.emplace("signature", signatureValid ? "valid" : "invalid");
  recorded.params.emplace("events", events);
  state.Record(recorded);
  std::this_thread::sleep_for(
      std::chrono::milliseconds(std::strtol(state.Mode("helm.count.delay_ms", "0").c_str(), nullptr, 10)));

  Json::Value reply;
  reply["code"] = signatureValid ? 200 : 400;
  reply["msg"] = signatureValid ? "ok" : "bad record";
  response.status = signatureValid ? 200 : 400;
  response.set_content(WriteCompact(reply), "application/json");
}

void HandleRecordedOk(ServerState& state, const httplib::Request& request, httplib::Response& response) {
  state.Record(request);
  response.set_content(R"({"code":200,"msg":"ok"})", "application/json");
}

}  // namespace

void RegisterHelmService(httplib::Server& server, ServerState& state, const ServerOptions&) {
  server.Get("/api/soft/pc-update", [&state](const httplib::Request& request, httplib::Response& response) {
    HandleUpdateCheck(state, request, response);
  });
  server.Post("/api/count/push", [&state](const httplib::Request& request, httplib::Response& response) {
    HandleStatsPush(state, request, response);
  });
  for (const char* path : {"/api/soft/feedback", "/api/soft/report"}) {
    server.Get(path, [&state](const httplib::Request& request, httplib::Response& response) {
      HandleRecordedOk(state, request, response);
    });
  }
  // The feedback window uploads its pictures as a multipart form; the file parts are
  // recorded by field name and file name.
  server.Post("/api/soft/feedback", [&state](const httplib::Request& request, httplib::Response& response) {
    httplib::Request recorded = request;
    recorded.body.clear();
    for (const auto& [field, file] : request.files) recorded.params.emplace("file:" + field, file.filename);
    HandleRecordedOk(state, recorded, response);
  });
}

}  // namespace services
