// One transfer from start to its single callback: the caller's order, the
// curl handle that carries it, and what arrives.
#pragma once

#include <curl/curl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TransferSettings.h"
#include "webreq/webreq.h"

namespace webreq {

struct UploadPart {
  std::string field_name;
  std::string path;  // UTF-8
};

struct TransferOrder {
  enum class Kind { Get, Post, Upload, Download };
  Kind kind = Kind::Get;
  std::string url;
  std::string body;                // Post
  std::vector<UploadPart> parts;   // Upload
  std::string target_path;         // Download, UTF-8
  bool input_valid = true;         // false when a path was not valid ANSI text
  WebreqRequestCallback on_reply = nullptr;
  WebreqDoneCallback on_done = nullptr;
  WebreqProgressCallback on_progress = nullptr;
  void* user = nullptr;
  TransferSettings settings;
};

class Transfer {
 public:
  explicit Transfer(TransferOrder order);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Prepares the curl handle. On an error the transfer cannot run and must be
  // finished with that error.
  CURLcode Start();
  CURL* handle() const { return easy_; }
  // Settles the outcome (keeps or drops a download) and calls the caller's
  // callback; called exactly once per transfer.
  void Finish(CURLcode result);

 private:
  CURLcode SetUpRequest();
  CURLcode SetUpDownload();
  bool CompleteDownload(bool transferred);
  void ReportProgress(double total, double received);
  void Log(CURLcode result, long status) const;

  static size_t OnReplyData(char* data, size_t size, size_t count, void* self);
  static size_t OnFileData(char* data, size_t size, size_t count, void* self);
  static int OnTransferInfo(void* self, curl_off_t download_total, curl_off_t download_now, curl_off_t, curl_off_t);

  TransferOrder order_;
  CURL* easy_ = nullptr;
  curl_mime* form_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string reply_;
  bool reply_too_large_ = false;
  // Downloads go to a temporary file beside the target, renamed when complete.
  std::FILE* file_ = nullptr;
  std::string temp_path_;
  double reported_ratio_ = -1;
  double reported_received_ = -1;
};

}  // namespace webreq
