// Message semantics across threads: sending, posting, modal loops, timers, quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "TestWindows.h"
#include "platform/lasterror.h"
#include "platform/timer.h"

using namespace test_windows;
using namespace std::chrono_literals;

namespace {

const HeadlessGuard headless;

// Numbers from WM_USER up are free for private use, so no system message is mistaken for these.
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kAskBack = WM_USER + 2;

// The handler turns 4 and 2 into 4 * 10 + 2 = 42. The send returns only after the handler has run,
// so handledOn can be read here without a lock.
TEST(SendMessageAcrossThreads, ReturnsTheHandlersResultComputedOnTheOwnerThread) {
  std::thread::id handledOn;
  WindowThread ui([&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m != kAsk) return std::nullopt;
    handledOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 10 + l);
  });
  EXPECT_EQ(SendMessageW(ui.hwnd(), kAsk, 4, 2), 42);
  EXPECT_EQ(handledOn, ui.id());
  DWORD_PTR result = 0;
  // With a time limit the return value only tells success; the handler's answer, 7 * 10 + 0 = 70,
  // comes through the last argument.
  EXPECT_EQ(SendMessageTimeoutW(ui.hwnd(), kAsk, 7, 0, SMTO_NORMAL, 2000, &result), 1);
  EXPECT_EQ(result, 70u);
}

// The worker sends 20, the UI handler sends it back, the worker's window answers 21, and the UI
// handler doubles that to 42. This works only if a thread blocked in a send still serves messages
// sent to it; otherwise each side would wait for the other.
TEST(SendMessageAcrossThreads, ASenderStillHandlesMessagesSentBackToIt) {
  // The worker owns a window and sends to the UI window; the UI's handler sends
  // back to the worker's window while the worker is blocked in SendMessage.
  Handler workerHandler = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == kAskBack) return static_cast<LRESULT>(w + 1);
    return std::nullopt;
  };
  std::atomic<HWND> workerWindow{nullptr};
  WindowThread ui([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != kAsk) return std::nullopt;
    return SendMessageW(workerWindow.load(), kAskBack, w, 0) * 2;
  });
  auto worker = std::async(std::launch::async, [&] {
    HWND own = CreateTestWindow(&workerHandler);
    // Stored before the send, because the UI handler reads it to know where to send back.
    workerWindow = own;
    LRESULT result = SendMessageW(ui.hwnd(), kAsk, 20, 0);
    DestroyWindow(own);
    return result;
  });
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready) << "deadlock";
  EXPECT_EQ(worker.get(), 42);
}

TEST(SendMessageAcrossThreads, ASendToAThreadThatEndsReturnsInsteadOfHanging) {
  // One promise hands the window out of its thread, the other keeps that thread alive until the
  // test lets it end.
  std::promise<HWND> made;
  std::promise<void> release;
  std::thread owner([&] {
    Handler none;
    made.set_value(CreateTestWindow(&none));
    release.get_future().wait();  // never pumps its queue
  });
  HWND hwnd = made.get_future().get();
  auto sender = std::async(std::launch::async, [&] { return SendMessageW(hwnd, kAsk, 1, 0); });
  // Gives the send time to be waiting already when the owner ends, which is the case under test.
  std::this_thread::sleep_for(50ms);
  release.set_value();
  owner.join();
  ASSERT_EQ(sender.wait_for(3s), std::future_status::ready);
  // No handler ever answered, so the send gives 0. The window went with the thread that owned it.
  EXPECT_EQ(sender.get(), 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

// The posted message parks the owner inside its own handler, so the timed send that follows cannot
// be answered within its 100 ms.
TEST(SendMessageAcrossThreads, ATimeOutGivesUpOnABusyOwnerAndReportsIt) {
  std::promise<void> release, busy;
  auto released = release.get_future().share();
  WindowThread ui([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == kAskBack) {
      busy.set_value();
      released.wait();  // busy until told
    }
    if (m == kAsk) return 9;
    return std::nullopt;
  });
  PostMessageW(ui.hwnd(), kAskBack, 0, 0);
  // Without this wait the timed send might reach the owner before it is busy and be answered with
  // 9.
  busy.get_future().wait();
  DWORD_PTR result = 123;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeoutW(ui.hwnd(), kAsk, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // Slightly less than the 100 ms asked for, to leave room for clock rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
  // A send that timed out leaves the result variable as it was.
  EXPECT_EQ(result, 123u);
  release.set_value();
  EXPECT_EQ(SendMessageW(ui.hwnd(), kAsk, 0, 0), 9);
}

// This thread owns the window, so the handler runs here while pumping and the vector needs no
// lock. Sent values are recorded with 1000 added, to tell them from the posted 0 to 199.
TEST(PostMessage, KeepsOrderFromEachSenderAndSentMessagesComeFirst) {
  std::vector<WPARAM> seen;
  Handler handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == kAsk) seen.push_back(w);
    if (m == kAskBack) seen.push_back(1000 + w);
    return std::nullopt;
  };
  HWND hwnd = CreateTestWindow(&handler);
  for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(PostMessageW(hwnd, kAsk, i, 0));
  std::thread other([&] {
    for (WPARAM i = 100; i < 200; ++i) PostMessageW(hwnd, kAsk, i, 0);
  });
  // Joined before anything else happens, so all of the second thread's messages queue after this
  // thread's first hundred.
  other.join();
  // A message sent from another thread is handled before any posted one.
  auto sender = std::async(std::launch::async, [&] { return SendMessageW(hwnd, kAskBack, 2, 0); });
  std::this_thread::sleep_for(100ms);  // the send is waiting behind the posted messages
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 201; }));
  // The sent value 2 was recorded as 1002 although 200 posts were queued before it. It takes index
  // 0, so posted value i stands at index i + 1.
  ASSERT_EQ(seen.front(), 1002u);
  for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(seen[i + 1], i);
  DestroyWindow(hwnd);
}

TEST(PostMessage, FailsForADestroyedWindowAndDropsItsQueuedMessages) {
  int handled = 0;
  Handler handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == kAsk) ++handled;
    return std::nullopt;
  };
  HWND hwnd = CreateTestWindow(&handler);
  // Still queued when the window is destroyed, since nothing has pumped yet.
  PostMessageW(hwnd, kAsk, 0, 0);
  DestroyWindow(hwnd);
  EXPECT_FALSE(PostMessageW(hwnd, kAsk, 0, 0));
  // Empties the thread's whole queue; a message that survived the window would be dispatched here
  // and counted.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(handled, 0);
}

TEST(ModalLoop, RunsOnAWorkerWhoseOwnerWindowLivesOnTheUiThread) {
  // As a password dialog on a worker: the owner is disabled while the dialog runs,
  // the dialog reports to the owner with SendMessage, and the owner ends it.
  std::vector<std::pair<UINT, WPARAM>> ownerSaw;
  std::atomic<HWND> dialog{nullptr};
  // Only the UI thread touches ownerSaw while it runs.
  WindowThread ui([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ENABLE) ownerSaw.emplace_back(m, w);
    if (m == kAsk) {
      ownerSaw.emplace_back(m, w);
      // Posted rather than sent, so the owner answers 5 first; the worker stores that reply and
      // meets WM_CLOSE afterwards in its own loop.
      PostMessageW(dialog.load(), WM_CLOSE, 0, 0);
      return 5;
    }
    return std::nullopt;
  });
  auto worker = std::async(std::launch::async, [&] {
    bool done = false;
    LRESULT reply = 0;
    Handler dialogHandler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_CLOSE) {
        done = true;
        return 0;
      }
      if (m == WM_USER + 9) {
        reply = SendMessageW(GetWindow(h, GW_OWNER), kAsk, 77, 0);
        return 0;
      }
      return std::nullopt;
    };
    HWND hwnd = CreateTestWindow(&dialogHandler, WS_POPUP | WS_VISIBLE, ui.hwnd());
    // Must be set before the message that starts the exchange, as the owner posts WM_CLOSE to this
    // handle.
    dialog = hwnd;
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), ui.hwnd());
    EnableWindow(ui.hwnd(), FALSE);
    // Posting makes the dialog's report start from inside the modal loop, once the owner is
    // disabled.
    PostMessageW(hwnd, WM_USER + 9, 0, 0);
    MSG msg;
    while (!done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The owner is enabled before the dialog goes, the usual order for modal dialogs: a disabled
    // owner could not take the activation back.
    EnableWindow(ui.hwnd(), TRUE);
    DestroyWindow(hwnd);
    return reply;
  });
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(worker.get(), 5);
  // The UI thread is stopped before its unlocked record is read.
  ui.Stop();
  std::vector<std::pair<UINT, WPARAM>> expected{{WM_ENABLE, FALSE}, {kAsk, 77}, {WM_ENABLE, TRUE}};
  EXPECT_EQ(ownerSaw, expected);
}

TEST(Timers, DeliverWmTimerOnTheOwnerThreadUntilKilled) {
  std::atomic<int> ticks{0};
  std::atomic<bool> wrongThread{false};
  std::thread::id owner;
  WindowThread ui([&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER && w == 25) {
      if (std::this_thread::get_id() != owner) wrongThread = true;
      // Killed from within its own third tick, so a fourth would mean that KillTimer left
      // something behind.
      if (++ticks == 3) KillTimer(h, 25);
      return 0;
    }
    return std::nullopt;
  });
  owner = ui.id();
  // Set from this thread: the timer still fires on the window's thread.
  ASSERT_EQ(SetTimer(ui.hwnd(), 25, 15, nullptr), 25u);
  auto start = std::chrono::steady_clock::now();
  while (ticks < 3 && std::chrono::steady_clock::now() - start < 3s) std::this_thread::sleep_for(5ms);
  // More than five periods of 15 ms, enough for a surplus tick to show.
  std::this_thread::sleep_for(80ms);
  EXPECT_EQ(ticks.load(), 3);
  EXPECT_FALSE(wrongThread.load());
  // The handler has already removed this timer, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(ui.hwnd(), 25));
}

TEST(Timers, ATimerProcWithoutAWindowRunsFromDispatch) {
  // A timer procedure is a plain function pointer and its lambda cannot capture, so the count is
  // static. It is reset below for repeated runs in one process.
  static int calls = 0;
  calls = 0;
  // Without a window the requested id 0 is not used; the call returns a new id, needed later to
  // kill the timer.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(PumpUntil([] { return calls >= 2; }));
  EXPECT_TRUE(KillTimer(nullptr, id));
}

// The quit request is made between two posts yet is delivered after both: values 1 and 2 come
// first, then GetMessage returns 0 with exit code 7 in wParam.
TEST(Quit, GetMessageReturnsZeroAfterThePostedMessagesWithTheExitCode) {
  Handler none;
  HWND hwnd = CreateTestWindow(&none);
  PostMessageW(hwnd, kAsk, 1, 0);
  PostQuitMessage(7);
  PostMessageW(hwnd, kAsk, 2, 0);
  MSG msg;
  ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // The quit message is handed out once; the queue is empty again afterwards.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

}  // namespace
