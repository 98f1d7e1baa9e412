#include "TransferEngine.h"

#include "TransferLog.h"

namespace webreq {

TransferEngine& TransferEngine::Instance() {
  static TransferEngine engine;
  return engine;
}

TransferEngine::TransferEngine() {
  // Made first, so that it is destroyed after this engine, which logs to the end.
  TransferLog::Instance();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

TransferEngine::~TransferEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  // A callback that ends the process runs on the transfer thread itself, which
  // never gets back to its loop.
  if (worker_.get_id() == std::this_thread::get_id()) {
    FailOutstanding();
    worker_.detach();
  } else {
    worker_.join();
  }
}

void TransferEngine::Submit(TransferOrder order) {
  auto transfer = std::make_unique<Transfer>(std::move(order));
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      incoming_.push_back(std::move(transfer));
      transfer = nullptr;
    }
  }
  if (transfer) {
    transfer->Finish(kShutDown);
    return;
  }
  curl_multi_wakeup(multi_);
}

void TransferEngine::Run() {
  for (;;) {
    StartIncoming();
    int still_running = 0;
    curl_multi_perform(multi_, &still_running);
    FinishCompleted();
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  FailOutstanding();
  curl_multi_cleanup(multi_);
}

void TransferEngine::FailOutstanding() {
  // The library is being unloaded or the process is ending. Callers wait for
  // their one callback without a time limit, so each transfer still under way
  // or not yet started gets it now, as a failure.
  std::set<Transfer*> running;
  running.swap(running_);
  for (Transfer* transfer : running) {
    curl_multi_remove_handle(multi_, transfer->handle());
    std::unique_ptr<Transfer> owned(transfer);
    owned->Finish(kShutDown);
  }
  std::vector<std::unique_ptr<Transfer>> unstarted;
  {
    std::lock_guard lock(mutex_);
    unstarted.swap(incoming_);
  }
  for (auto& transfer : unstarted) transfer->Finish(kShutDown);
}

void TransferEngine::StartIncoming() {
  std::vector<std::unique_ptr<Transfer>> starting;
  {
    std::lock_guard lock(mutex_);
    starting.swap(incoming_);
  }
  for (auto& transfer : starting) {
    CURLcode result = transfer->Start();
    if (result == CURLE_OK) {
      curl_easy_setopt(transfer->handle(), CURLOPT_PRIVATE, transfer.get());
      if (curl_multi_add_handle(multi_, transfer->handle()) == CURLM_OK) {
        running_.insert(transfer.release());
        continue;
      }
      result = CURLE_FAILED_INIT;
    }
    transfer->Finish(result);
  }
}

void TransferEngine::FinishCompleted() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_, message->easy_handle);
    running_.erase(transfer);
    std::unique_ptr<Transfer> owned(transfer);
    owned->Finish(result);
  }
}

}  // namespace webreq
