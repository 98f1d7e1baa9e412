/*
 * Turns one statistics record into an encrypted form body and posts it without waiting for the
 * reply. TongjiThreadProc stamps the time, BuildStatsEnvelope signs the record and wraps it with
 * its events, and BuildStatsPostBody encrypts and escapes the result. The end is signalled through
 * a shared StatsUploadEnd: at once when nothing is posted, otherwise from the webreq callback.
 */
#include "StatsUpload.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <json/writer.h>

#include "AesCodec.h"
#include "TextConversion.h"
#include "Webreq.h"
#include "common/Md5.h"

namespace Talk2Svr {

std::string CJsonDoc::Write() const {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, root) + "\n";
}

std::vector<std::string> SplitText(std::string text, std::string separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  // An empty separator would match at every position without moving start forward, so the loop
  // below would never end.
  if (separator.empty()) return {text};
  // With "," the text "a,,b" becomes "a,,b," and gives "a", "" and "b"; "a,b," is left as it is
  // and gives two pieces.
  if (text.size() < separator.size() || text.compare(text.size() - separator.size(), separator.size(), separator) != 0)
    text += separator;
  for (size_t start = 0, found; (found = text.find(separator, start)) != std::string::npos;
       start = found + separator.size())
    pieces.push_back(text.substr(start, found - start));
  return pieces;
}

void ParseEventList(CJsonDoc& document, const std::string& events) {
  for (const std::string& piece : SplitText(events, ",")) {
    // Only the first bar divides the piece: "7|12|x" gives id "7" and ts "12|x".
    const size_t bar = piece.find('|');
    if (bar == std::string::npos) continue;
    Json::Value event(Json::objectValue);
    event["id"] = piece.substr(0, bar);
    event["ts"] = piece.substr(bar + 1);
    // The gnlist and datas members come into being with the first append, so a list without a
    // usable event leaves gnlist out of the document.
    document.root["gnlist"]["datas"].append(event);
  }
}

void AddUinfoBlock(CJsonDoc& document, const StatsRecord& record) {
  Json::Value ip(Json::objectValue);
  ip["cnt"] = record.cnt;
  ip["rgn"] = record.rgn;
  ip["ctd"] = record.ctd;
  Json::Value uinfo(Json::objectValue);
  uinfo["mid"] = record.mid;
  uinfo["app"] = record.app;
  uinfo["ver"] = record.ver;
  uinfo["pos"] = record.pos;
  uinfo["time"] = record.time;
  uinfo["act"] = record.act;
  uinfo["acttype"] = record.acttype;
  uinfo["os"] = record.os;
  uinfo["ip"] = ip;
  document.root["uinfo"] = uinfo;
}

std::string StatsSignature(const std::string& time, const std::string& mid, const std::string& signText) {
  // The three parts are joined without separators, and their order is part of the signature.
  return Md5OfString(time + mid + signText);
}

std::string BuildStatsEnvelope(const StatsRecord& record, const std::string& events, const std::string& signText) {
  CJsonDoc body;
  AddUinfoBlock(body, record);
  ParseEventList(body, events);
  CJsonDoc envelope;
  envelope.root["mid"] = record.mid;
  envelope.root["time"] = record.time;
  envelope.root["sign"] = StatsSignature(record.time, record.mid, signText);
  // The body goes in as a string, not as a nested object, so its quotes and final line feed are
  // escaped inside the envelope.
  envelope.root["body"] = body.Write();
  return envelope.Write();
}

std::string BuildStatsPostBody(const std::string& envelope, const std::string& cipherKey) {
  const std::string cipherText = AesEncryptText(cipherKey, envelope);
  // Base64 text grows only where "+", "/" and "=" become "%XX".
  const size_t escaped = static_cast<size_t>(std::count_if(cipherText.begin(), cipherText.end(),
                                                           [](char c) { return c == '+' || c == '/' || c == '='; }));
  // Each escaped character takes three bytes instead of one: 100 characters with 5 such ones need
  // 110. A length equal to the buffer size is refused as well.
  if (cipherText.empty() || cipherText.size() + 2 * escaped >= static_cast<size_t>(kWebreqUrlEncodeBufferSize)) {
    std::fprintf(stderr, "statistics record too long for one upload; not sent\n");
    return {};
  }
  return "data=" + UrlEncodeWithWebreq(cipherText);
}

void StatsUploadEnd::Set() {
  {
    // Changing the flag under the lock keeps a waiter from missing the signal between its check
    // and its sleep.
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool StatsUploadEnd::WaitFor(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // The predicate makes a Set that came before the wait count, and ignores spurious wake-ups.
  return changed_.wait_for(lock, time, [this] { return ended_; });
}

namespace {

// webreq calls back exactly once on every road; the holder it gets is its own.
void OnStatsReply(void* user, bool, std::int32_t, const char*) {
  // Takes over the heap holder made by TongjiThreadProc and frees it on return; the pointer inside
  // is null when no end was given.
  std::unique_ptr<std::shared_ptr<StatsUploadEnd>> end(static_cast<std::shared_ptr<StatsUploadEnd>*>(user));
  if (*end) (*end)->Set();
}

}  // namespace

unsigned TongjiThreadProc(StatsUploadJob job, std::shared_ptr<StatsUploadEnd> end) {
  const auto ended = [&end] {
    if (end) end->Set();
  };
  if (job.record.mid.empty()) {
    ended();
    return 1;
  }
  // Must precede the envelope, which uses this time in the signature, in the body and as a member
  // of its own.
  job.record.time = FormatString("%d", static_cast<int>(std::time(nullptr)));
  const std::string body =
      BuildStatsPostBody(BuildStatsEnvelope(job.record, job.events, job.signText), job.cipherKey);
  const auto post = WebreqEntry<create_post_request_t>("create_post_request");
  if (body.empty() || post == nullptr) {
    ended();
    return 0;
  }
  // The holder keeps the end object alive until the callback, even when the waiting caller has
  // already given up.
  post(job.url.c_str(), OnStatsReply, body.c_str(), new std::shared_ptr<StatsUploadEnd>(std::move(end)), 1);
  return 0;
}

}  // namespace Talk2Svr
