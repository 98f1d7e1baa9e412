// Work done for the newest request only, one request at a time on a worker thread. A
// request made while another is worked on replaces any request still waiting, so that
// a person who chooses again waits for no choice in between, and no more than one piece
// of work holds its memory at once. Results are handed on with their request's number;
// the owner takes a result on its own thread only while that number is still the newest.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

template <typename Request, typename Result>
class CNewestRequestWorker {
 public:
  // Starts a thread running the function (the owner's, so that it can wait for it).
  using Start = std::function<void(std::function<void()>)>;
  using Work = std::function<Result(const Request&)>;
  // Called on the worker thread with each finished result and its request's number.
  using Hand = std::function<void(Result&&, unsigned number)>;

  CNewestRequestWorker(Start start, Work work, Hand hand)
      : start_(std::move(start)), work_(std::move(work)), hand_(std::move(hand)) {}

  // Returns the request's number.
  unsigned Ask(Request request) {
    std::lock_guard<std::mutex> guard(lock_);
    waiting_.emplace(std::move(request), ++newest_);
    if (!running_) {
      running_ = true;
      start_([this] { Run(); });
    }
    return newest_;
  }
  // Every request so far becomes stale: none of their results will be taken.
  void Forget() {
    std::lock_guard<std::mutex> guard(lock_);
    waiting_.reset();
    taken_ = ++newest_;
  }
  // True, once, for the newest request's result; false for any other.
  bool Take(unsigned number) {
    std::lock_guard<std::mutex> guard(lock_);
    if (number != newest_ || taken_ == number) return false;
    taken_ = number;
    return true;
  }
  // Whether the newest request's result is still to come.
  bool Pending() const {
    std::lock_guard<std::mutex> guard(lock_);
    return taken_ != newest_;
  }

 private:
  void Run() {
    for (;;) {
      std::pair<Request, unsigned> request;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (!waiting_) {
          running_ = false;
          return;
        }
        request = std::move(*waiting_);
        waiting_.reset();
      }
      hand_(work_(request.first), request.second);
    }
  }

  const Start start_;
  const Work work_;
  const Hand hand_;
  mutable std::mutex lock_;
  std::optional<std::pair<Request, unsigned>> waiting_;
  unsigned newest_ = 0;
  unsigned taken_ = 0;
  bool running_ = false;
};
