/*
 * Runs each piece of work on its own thread, kept in a mutex-guarded list until a later Start or
 * JoinAll joins it.
 */
#include "workflow/WorkerThreads.h"

void CWorkerThreads::Start(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(lock_);
  // A finished flag is the last thing its thread sets, so these joins return at once.
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  Worker& worker = workers_.emplace_back();
  // The captured reference stays valid because list nodes keep their address while others come and
  // go.
  worker.thread = std::thread([&worker, work = std::move(work)] {
    work();
    worker.finished = true;
  });
}

void CWorkerThreads::JoinAll() {
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Swapped out so the joins run without the lock: work that calls Start or AllFinished would
    // otherwise deadlock.
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

bool CWorkerThreads::AllFinished() {
  std::lock_guard<std::mutex> hold(lock_);
  for (const Worker& worker : workers_)
    if (!worker.finished) return false;
  return true;
}
