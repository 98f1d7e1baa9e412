// The real webreq.so of the build, opened by full path as the programs do,
// and small helpers to wait for its callbacks.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "webreq/webreq.h"

struct WebreqLibrary {
  static const WebreqLibrary& Get();
  static std::string Path();

  void* module = nullptr;
  http_init_t http_init = nullptr;
  http_init_log_t http_init_log = nullptr;
  create_content_request_utf8_t create_content_request_utf8 = nullptr;
  create_post_request_t create_post_request = nullptr;
  create_post_upload_request_t create_post_upload_request = nullptr;
  http_url_encode_t http_url_encode = nullptr;
  http_download_file_t http_download_file = nullptr;
};

// Records every request callback; Wait() gives the first one.
class ReplyRecorder {
 public:
  struct Reply {
    void* user = nullptr;
    bool succeeded = false;
    int status = 0;
    std::string text;
    bool text_was_null = false;
  };

  static void Callback(void* user, bool succeeded, std::int32_t status, const char* text);
  // The user pointer handed to webreq must be the recorder itself.
  void* user() { return this; }
  // False when no callback came within the time.
  bool Wait(int seconds = 15);
  std::vector<Reply> replies();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Reply> replies_;
};

// Records a download's progress reports and its end.
class DownloadRecorder {
 public:
  static void* Done(void* user);
  static void Progress(void* user, double total, double received);
  bool Wait(int seconds = 15);
  int done_count();
  std::vector<double> ratios();
  bool progress_after_done();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int done_count_ = 0;
  bool progress_after_done_ = false;
  std::vector<double> ratios_;
};
