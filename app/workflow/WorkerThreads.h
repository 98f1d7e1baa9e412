// The window's worker threads. Each is joined, never detached: a thread that
// outlives the window would touch it after it is gone, and one still running
// when the process ends never releases its per-thread data (the logger's among
// them). Threads that have finished are joined when the next one starts, so the
// list stays as short as the work under way.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class CWorkerThreads {
 public:
  CWorkerThreads() = default;
  ~CWorkerThreads() { JoinAll(); }
  CWorkerThreads(const CWorkerThreads&) = delete;
  CWorkerThreads& operator=(const CWorkerThreads&) = delete;

  void Start(std::function<void()> work);
  // Waits for every thread started so far.
  void JoinAll();
  // True when every thread started so far has done its work.
  bool AllFinished();

 private:
  struct Worker {
    std::atomic<bool> finished{false};
    std::thread thread;
  };
  std::mutex lock_;
  std::list<Worker> workers_;
};
