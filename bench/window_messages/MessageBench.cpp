// Cross-thread SendMessage round trips and PostMessage throughput, each against the
// same hand-off done with a std::mutex and std::condition_variable in this run.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "platform/message.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;
// Numbers from WM_USER up are left to a window class for its own messages, so neither value can be
// mistaken for a system message that DefWindowProcW acts on.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kCount = WM_USER + 2;
constexpr int kRuns = 5;
constexpr int kRoundTrips = 20000;
constexpr int kPosts = 200000;

// Raised by Proc on the UI thread, reset and polled by PostThroughput on the main thread. Relaxed
// order is enough because the number guards no other data.
std::atomic<int> counted{0};

// Runs on the thread that created the window. A ping answers with its argument plus one, so a
// chain of pings that starts at 0 ends at the number of pings sent.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) return static_cast<LRESULT>(wParam + 1);
  if (message == kCount) {
    counted.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  // The posted WM_CLOSE makes DefWindowProcW destroy the window, which brings WM_DESTROY here. The
  // quit message then makes GetMessageW return 0; without it the loop would run on and the join in
  // ~UiThread would never return.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The window system's side: a UI thread with one window and its loop.
struct UiThread {
  std::promise<HWND> made;
  std::thread thread;
  HWND hwnd;
  UiThread() {
    // The window has to be created on this thread, because its messages go to the thread that made
    // it. Made on the main thread, SendMessageW would be a plain call with no hand-off to measure.
    thread = std::thread([this] {
      made.set_value(CreateWindowExW(0, L"BenchWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr));
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    // Blocks until the window has been created, so the handle is set before the constructor
    // returns.
    hwnd = made.get_future().get();
  }
  ~UiThread() {
    // Another thread may not destroy the window itself, so it asks with a message and then waits
    // for the loop to end.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    thread.join();
  }
};

// Feeds each answer into the next ping, so the calls depend on one another and the last value must
// be 20000. A mismatch is reported, but the time is still returned.
double SendRoundTrips(HWND hwnd) {
  auto start = Clock::now();
  WPARAM value = 0;
  for (int i = 0; i < kRoundTrips; ++i) value = static_cast<WPARAM>(SendMessageW(hwnd, kPing, value, 0));
  double seconds = Seconds(start);
  if (value != static_cast<WPARAM>(kRoundTrips)) std::fprintf(stderr, "wrong answers\n");
  return seconds;
}

// Reference: one request and one answer through a mutex and two condition variables.
double ConditionVariablePingPong() {
  std::mutex mutex;
  std::condition_variable requestReady, answerReady;
  bool request = false, answer = false, stop = false;
  long value = 0;
  std::thread server([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The wait gives up the mutex while it sleeps. Its condition also catches a request set
      // before the server first got here, whose notification nobody heard.
      requestReady.wait(lock, [&] { return request || stop; });
      if (stop) return;
      request = false;
      ++value;
      answer = true;
      answerReady.notify_one();
    }
  });
  auto start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    request = true;
    requestReady.notify_one();
    // Waiting releases the mutex, which is what lets the server take the request. The answer flag
    // is cleared afterwards so that the next round cannot pass on an old answer.
    answerReady.wait(lock, [&] { return answer; });
    answer = false;
  }
  // Taken before the shutdown, so stopping and joining the server is not counted.
  double seconds = Seconds(start);
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  requestReady.notify_one();
  server.join();
  return seconds;
}

double PostThroughput(HWND hwnd) {
  // The previous run returned after its last message was counted, so no late increment can slip in
  // after this reset.
  counted = 0;
  auto start = Clock::now();
  // Posting returns without waiting for the window, so the clock runs on until Proc has counted
  // kPosts messages. The time covers both posting and handling.
  for (int i = 0; i < kPosts; ++i) PostMessageW(hwnd, kCount, 0, 0);
  while (counted.load(std::memory_order_relaxed) < kPosts) std::this_thread::yield();
  return Seconds(start);
}

// Reference: a deque guarded by a mutex, drained by a consumer thread.
double QueueThroughput() {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<int> queue;
  int consumed = 0;
  std::thread consumer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (consumed < kPosts) {
      ready.wait(lock, [&] { return !queue.empty(); });
      // Takes whatever has piled up under one hold of the lock, so one wake-up may serve many
      // items.
      while (!queue.empty()) {
        queue.pop_front();
        ++consumed;
      }
    }
  });
  auto start = Clock::now();
  for (int i = 0; i < kPosts; ++i) {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(i);
    ready.notify_one();
  }
  // The consumer leaves after kPosts items, so the join marks the moment the last one was taken.
  consumer.join();
  return Seconds(start);
}

}  // namespace

int main() {
  setenv("ZROCR_HEADLESS", "1", 1);  // message passing only: no server in the way
  WNDCLASSEXW wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"BenchWindow";
  // Has to come before UiThread, whose thread creates its window by this class name.
  RegisterClassExW(&wc);
  UiThread ui;

  SendRoundTrips(ui.hwnd);  // warm-up
  ConditionVariablePingPong();
  const auto sends = bench::BestMeasuredInTurns(kRuns, {[&] { return SendRoundTrips(ui.hwnd); }, ConditionVariablePingPong});
  const double send = sends[0], pingPong = sends[1];
  std::printf("best of %d runs each\n", kRuns);
  // Seconds over round trips times 1e6 gives microseconds: 0.1 s for 20000 trips is 5 us each.
  std::printf("cross-thread SendMessage: %d round trips in %.3f s, %.2f us each\n", kRoundTrips, send,
              send / kRoundTrips * 1e6);
  std::printf("reference condition-variable ping-pong: %.2f us each\n", pingPong / kRoundTrips * 1e6);
  std::printf("ratio SendMessage / ping-pong: %.2f\n", send / pingPong);

  PostThroughput(ui.hwnd);  // warm-up
  const auto posts = bench::BestMeasuredInTurns(kRuns, {[&] { return PostThroughput(ui.hwnd); }, QueueThroughput});
  const double post = posts[0], queue = posts[1];
  std::printf("PostMessage: %d messages in %.3f s, %.0f messages/s\n", kPosts, post, kPosts / post);
  std::printf("reference mutex+deque queue: %.0f items/s\n", kPosts / queue);
  // Compares times, not rates, so a value above 1 means that PostMessage was the slower one.
  std::printf("ratio PostMessage time / queue time: %.2f\n", post / queue);
  return 0;
}
