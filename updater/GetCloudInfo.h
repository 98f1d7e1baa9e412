// The updater's network worker: one object per job, with a thread of its own, that
// either fetches and parses a product's update description or downloads an update
// file while reporting the progress in percent to its owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "UpInfo.h"

// What the updater takes from a server at most. A reply is read only up to its bound, so
// a hostile or broken server cannot fill memory or the disk.
constexpr std::size_t kLargestDescription = 4u << 20;     // the update description
constexpr std::size_t kLargestSizeReplyHeaders = 64u << 10;  // the headers of a size request
constexpr std::int64_t kLargestDownload = 1ll << 30;     // a package or an installer

// How transfers reach the update server. A download has no total time limit, so a
// transfer that moves less than one byte a second for stallSeconds is given up.
struct TransferSettings {
  std::string caFile;  // certificate authorities to trust; the system's when empty
  long stallSeconds = 60;
  long connectSeconds = 15;
  std::int64_t largestDownload = kLargestDownload;
};

// Receives the progress of a download, 0..100. It runs on the worker's thread;
// owners hand the value to their own window as a posted message.
using ProgressSink = std::function<void(int percent)>;

// Percent done, truncated, 0 while the total is not known yet, never above 100.
int ProgressPercent(double total, double done);

// The size the server announces for url, -1.0 when it announces none, more than the
// settings' largest download (tooLarge then tells so), or the request fails.
double GetRemoteFileSize(const std::string& url, const TransferSettings& settings, bool* tooLarge = nullptr);

// Why a download ended without its file.
enum class DownloadFailure {
  kNone,
  kTransfer,  // no answer, an error status, a cut or stalled transfer, a file that cannot be written
  kTooLarge,  // announced past the largest download, or sent past its announced size
};

// The size of the file at path (ANSI code page), -1 when it cannot be opened.
std::int64_t GetLocalFileSize(const std::string& path);

class GetCloudInfo {
 public:
  enum Mode { kDownload = 0, kFetch = 1 };

  // The thread starts at once and waits for Start. filePath is in the ANSI code page.
  GetCloudInfo(std::string url, std::string filePath, int mode, TransferSettings settings = {},
               ProgressSink progress = {});
  ~GetCloudInfo();
  GetCloudInfo(const GetCloudInfo&) = delete;
  GetCloudInfo& operator=(const GetCloudInfo&) = delete;

  void Start();
  bool IsBusy() const { return busy_; }
  UpInfoMap GetEntries() const;
  // Ends a downloading worker that has done its job (its owner's installation step).
  void Quit();
  // A download that failed ends its worker by itself, with no progress value of 100,
  // so an owner that waits for the worker is never left waiting.
  bool Failed() const { return failure_ != DownloadFailure::kNone; }
  DownloadFailure Failure() const { return failure_; }

 private:
  void ThreadProc();
  int RequestInfo();
  DownloadFailure Download();
  bool QuitRequested() const;
  static int CurlProgressCallback(void* data, std::int64_t total, std::int64_t done, std::int64_t, std::int64_t);

  std::atomic<bool> busy_{true};
  std::atomic<DownloadFailure> failure_{DownloadFailure::kNone};
  std::thread thread_;
  mutable std::mutex eventMutex_;
  std::condition_variable eventSignal_;
  bool workEvent_ = false;
  bool quitEvent_ = false;
  const std::string url_;
  const std::string filePath_;
  double remoteSize_ = -1.0;
  std::int64_t localSize_ = -1;
  const int mode_;
  const TransferSettings settings_;
  const ProgressSink progress_;
  int lastPercent_ = -1;
  UpInfoMap entries_;
};
