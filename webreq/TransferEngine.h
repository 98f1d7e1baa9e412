// The library's one transfer thread: it runs every transfer in a curl multi
// loop, so the entry points only hand an order over and return.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Transfer.h"

namespace webreq {

class TransferEngine {
 public:
  // Started on first use; stopped when the process ends or the library is
  // unloaded, calling back every transfer still under way with a failure.
  static TransferEngine& Instance();
  ~TransferEngine();

  void Submit(TransferOrder order);

 private:
  TransferEngine();
  void Run();
  void StartIncoming();
  void FinishCompleted();
  void FailOutstanding();

  // The result given to transfers that the shut-down ends.
  static constexpr CURLcode kShutDown = CURLE_ABORTED_BY_CALLBACK;

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::set<Transfer*> running_;  // owned; touched by the transfer thread only
  std::thread worker_;
};

}  // namespace webreq
