/*
 * Keeps a list of the threads started through StartWindowThread and ends them on request or at
 * exit. Each entry is shared by the list and its own thread, which stores its id first and sets
 * done last. EndWindowThreads raises the ending flag, then works in rounds: join what is done,
 * post WM_CLOSE to the windows of the rest, sleep, look again. The mutex guards the list and the
 * thread handles in it.
 */
#include "WindowThreads.h"

#include <atomic>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace Talk2Svr {
namespace {

// With the usual limit of 5000 ms this allows about 250 rounds at most.
constexpr std::chrono::milliseconds kCloseRound{20};

struct TrackedThread {
  std::thread thread;
  std::atomic<DWORD> id{0};
  std::atomic<bool> done{false};
};

// Never destroyed: the exit handler below and late threads use it while statics go.
struct Registry {
  std::mutex mutex;
  std::list<std::shared_ptr<TrackedThread>> threads;
  std::atomic<bool> ending{false};
};

Registry& Threads() {
  static auto* registry = new Registry;
  return *registry;
}

void EndAtExit() { EndWindowThreads(kWindowThreadsWait, true); }

struct CloseRequest {
  std::vector<DWORD> threadIds;
};

BOOL CloseWindowOfThread(HWND window, LPARAM param) {
  const auto* request = reinterpret_cast<const CloseRequest*>(param);
  const DWORD owner = ::GetWindowThreadProcessId(window, nullptr);
  for (DWORD id : request->threadIds) {
    if (id == owner) ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

bool EndRunningThreads(Registry& registry, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::list<std::shared_ptr<TrackedThread>> running;
    {
      std::lock_guard<std::mutex> lock(registry.mutex);
      for (auto it = registry.threads.begin(); it != registry.threads.end();) {
        const std::shared_ptr<TrackedThread>& tracked = *it;
        // A thread cannot join itself, so a tracked thread that makes this call is detached and
        // dropped. An earlier call that ran out of time leaves its detached threads in the list,
        // hence the joinable test.
        if (tracked->done || tracked->thread.get_id() == std::this_thread::get_id()) {
          if (tracked->thread.joinable()) {
            if (tracked->thread.get_id() == std::this_thread::get_id()) tracked->thread.detach();
            else tracked->thread.join();
          }
          it = registry.threads.erase(it);
        } else {
          running.push_back(tracked);
          ++it;
        }
      }
    }
    if (running.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::lock_guard<std::mutex> lock(registry.mutex);
      for (const auto& tracked : running)
        if (tracked->thread.joinable()) tracked->thread.detach();
      return false;
    }
    CloseRequest request;
    // An id is 0 until the thread has run its first statement; no window matches it then, and the
    // next round tries again.
    for (const auto& tracked : running) request.threadIds.push_back(tracked->id);
    ::EnumWindows(&CloseWindowOfThread, reinterpret_cast<LPARAM>(&request));
    // A thread on its way out may be waiting on a message it sent to this one.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(kCloseRound);
  }
}

}  // namespace

void StartWindowThread(std::function<void()> work) {
  static std::once_flag registered;
  // Registered after the state the caller has made so far, so it runs before that goes.
  std::call_once(registered, [] { std::atexit(EndAtExit); });
  auto tracked = std::make_shared<TrackedThread>();
  // Held until the handle is stored, or EndRunningThreads could meet an entry whose thread is not
  // set yet.
  std::lock_guard<std::mutex> lock(Threads().mutex);
  Threads().threads.push_back(tracked);
  tracked->thread = std::thread([tracked, work = std::move(work)] {
    tracked->id = ::GetCurrentThreadId();
    work();
    tracked->done = true;
  });
}

bool WindowThreadsEnding() { return Threads().ending; }

bool EndWindowThreads(std::chrono::milliseconds limit, bool atExit) {
  Registry& registry = Threads();
  registry.ending = true;
  const bool ended = EndRunningThreads(registry, limit);
  // After an ordinary end threads may open windows again; at exit the flag stays up.
  if (!atExit) registry.ending = false;
  return ended;
}

}  // namespace Talk2Svr
