// The usage-statistics upload: the event list and a description of the installation
// become a signed JSON envelope, which is encrypted and posted on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

namespace Talk2Svr {

// A JSON document written compactly: no white space, members in name order, one
// line feed at the end.
class CJsonDoc {
 public:
  Json::Value root{Json::objectValue};
  std::string Write() const;
};

struct StatsRecord {
  std::string mid;
  std::string app;
  std::string ver;  // the version without its points
  std::string pos;
  std::string time;  // seconds since 1970, UTC
  std::string act = "app";
  std::string acttype;
  std::string os;
  std::string cnt;
  std::string rgn;
  std::string ctd;
};

// Pieces between separators; a text not ending in the separator is taken as if it
// did, empty pieces are kept, an empty text gives none.
std::vector<std::string> SplitText(std::string text, std::string separator);

// Appends "id|value" pairs (joined by ",") to gnlist.datas; pieces without "|" are skipped.
void ParseEventList(CJsonDoc& document, const std::string& events);
void AddUinfoBlock(CJsonDoc& document, const StatsRecord& record);

std::string StatsSignature(const std::string& time, const std::string& mid, const std::string& signText);

// The envelope text that is encrypted: body, mid, sign and time.
std::string BuildStatsEnvelope(const StatsRecord& record, const std::string& events, const std::string& signText);

// Everything one upload needs, taken on the caller's thread so that the upload
// never reaches back into the object, which the host may delete while it runs.
struct StatsUploadJob {
  StatsRecord record;  // time is filled by the upload
  std::string events;
  std::string url;
  std::string cipherKey;
  std::string signText;
};

// The POST body "data=..." for an envelope; empty when the encoded data would not
// fit webreq's encoder, so that a cut-off record is never sent.
std::string BuildStatsPostBody(const std::string& envelope, const std::string& cipherKey);

// Set once an upload has ended: its reply or its failure has come, or nothing was sent.
class StatsUploadEnd {
 public:
  void Set();
  // True when the upload ended within the time.
  bool WaitFor(std::chrono::milliseconds time);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
};

// 1 without a machine id (nothing sent), else 0. The reply is not awaited here;
// `end`, when given, is set when it has come.
unsigned TongjiThreadProc(StatsUploadJob job, std::shared_ptr<StatsUploadEnd> end = nullptr);

}  // namespace Talk2Svr
