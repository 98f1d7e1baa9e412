// Per-thread message queues: sending across threads, posting, and taking messages in
// the Windows order (sent messages first, then posted and input messages, the quit
// message, paint, and timers last).
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/lasterror.h"

namespace window_system {

// Gives each thread a queue, created on first use, that holds sent messages, posted messages,
// timers and a quit flag under one mutex. Senders add an entry and call Notify, which the callers
// here do with that mutex held; the raised generation tells a waiting thread that something
// changed since its last scan. GetMessageW, PeekMessageW and WaitMessage scan through TakeOne, and
// DispatchMessageW hands the result to the window procedure. A message sent to another thread is
// run by that thread in HandleSent, and Complete passes the result back to the waiting sender. No
// queue mutex is held while a window procedure runs, so procedures may send and post freely.
void ThreadQueue::Notify() {
  ++generation;
  wake.notify_all();
}

namespace {

// Guards the map from thread id to queue only; what is inside a queue is guarded by the queue's
// own mutex.
std::mutex queuesMutex;
// Weak pointers, so the map does not keep the queue of an ended thread alive.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::weak_ptr<ThreadQueue>>();
  return *queues;
}

void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
  // Tasks from RunOnWindowThread have no sender, so nobody waits for their result.
  if (!sent->sender) return;
  // The sender tests done under its own mutex, so result and done must be set under it; otherwise
  // the sender could miss the wake-up between its test and its wait.
  std::lock_guard<std::mutex> lock(sent->sender->mutex);
  sent->result = result;
  sent->done = true;
  sent->sender->Notify();
}

// A thread that ends with windows or waiting senders releases them, so no sender
// waits for ever on a thread that is gone.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
      std::lock_guard<std::mutex> lock(queue->mutex);
      // The functions that add entries test alive under the same mutex, so nothing can join the
      // queue after this point and be left unanswered.
      queue->alive = false;
      pending.swap(queue->sent);
    }
    // Runs after the queue's mutex is released, because Complete locks the sender's mutex and two
    // queues should not be locked at once. The senders get 0 as their result.
    for (auto& sent : pending) Complete(sent, 0);
    DropWindowsOfThread(queue->threadId);
    std::lock_guard<std::mutex> lock(queuesMutex);
    Queues().erase(queue->threadId);
  }
};
// Filled by CurrentQueue; its destructor runs when the thread ends.
thread_local QueueHolder holder;

// The range includes both ends, and 0 with 0 means no filter.
bool InFilter(UINT message, UINT low, UINT high) {
  if (low == 0 && high == 0) return true;
  return message >= low && message <= high;
}

// Null accepts everything, -1 only messages without a window, and another handle just that window,
// not its children.
bool WindowFilterMatches(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  return filter == hwnd;
}

void HandleSent(ThreadQueue& queue, const std::shared_ptr<SentMessage>& sent) {
  // A counter rather than a flag, because a procedure that sends to another thread can handle
  // further sent messages while it waits. InSendMessage reads it.
  ++queue.handlingSent;
  LRESULT result = 0;
  // A task takes the place of a message. If the window is gone by now, nothing is called and the
  // sender gets 0.
  if (sent->task)
    sent->task();
  else if (auto window = GetWindowData(sent->hwnd))
    result = CallProc(window, sent->message, sent->wParam, sent->lParam);
  --queue.handlingSent;
  Complete(sent, result);
}

// Handles every message other threads have sent to this one.
void DrainSent(ThreadQueue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      // The lock covers only the removal of one entry. HandleSent runs without it, since the
      // procedure may post to this very queue.
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    HandleSent(queue, sent);
  }
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // Time and cursor position are taken when the message is made, not when it is read.
  msg.time = TickNow();
  msg.pt = CachedCursorPosition();
  return msg;
}

enum class Taken { Nothing, Message, Quit };

// One pass over the queue in the Windows order. `remove` as PM_REMOVE.
Taken TakeOne(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high, bool remove,
              Clock::time_point* nextTimer, unsigned long long* generation) {
  // Starts over when a sent message slips in or when a raw mouse entry translates to nothing.
  for (;;) {
    DrainSent(queue);
    QueuedMessage entry;
    bool haveEntry = false;
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      // A message may have been sent between DrainSent and this lock; it has to be handled before
      // any posted one. The generation is then read under the same lock as the scan, so a later
      // change makes WaitForWork return.
      if (!queue.sent.empty()) continue;
      *generation = queue.generation;
      for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!WindowFilterMatches(filter, it->msg.hwnd) || !InFilter(it->msg.message, low, high))
          continue;
        entry = *it;
        haveEntry = true;
        // Raw mouse entries leave the queue even on a peek; their translated form is put back
        // further down. The iterator is invalid after the erase, hence the break.
        if (remove || it->rawMouse) queue.posted.erase(it);
        break;
      }
      // The quit flag counts only when no posted message passes the filter, so messages posted
      // before or after PostQuitMessage still come first. A peek without removal leaves the flag
      // set.
      if (!haveEntry && queue.quit && InFilter(WM_QUIT, low, high)) {
        if (remove) queue.quit = false;
        *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        return Taken::Quit;
      }
    }
    if (haveEntry) {
      // A peeked key stays in the queue and is met again, so its effect on the key state waits
      // until it is removed.
      if (remove || entry.rawMouse) ApplyInputToKeyState(entry);
      entry.rawKey = false;
      // Raw mouse input is always taken: its hit test must run once.
      if (entry.rawMouse && !TranslateRawMouse(entry)) continue;
      // Kept aside for TranslateMessage, because the MSG handed to the caller has no room for the
      // character.
      if (entry.character != 0) {
        queue.pendingCharacter = entry.character;
        queue.pendingCharacterWindow = entry.msg.hwnd;
        queue.pendingCharacterKey = entry.msg.message;
        queue.pendingCharacterSystem = entry.msg.message == WM_SYSKEYDOWN;
      }
      if (entry.rawMouse && !remove) {
        std::lock_guard<std::mutex> lock(queue.mutex);
        QueuedMessage translated = entry;
        // With the mark cleared, the next scan returns this entry as it is instead of translating
        // it again. At the front it is the first one that scan meets.
        translated.rawMouse = false;
        queue.posted.push_front(translated);
      }
      *out = entry.msg;
      return Taken::Message;
    }
    if (InFilter(WM_PAINT, low, high)) {
      // Paint messages are not stored in the queue: one is made for as long as FindPaintWindow
      // names a window, whether or not the caller asked for removal.
      if (HWND paint = FindPaintWindow(queue.threadId, filter)) {
        *out = MakeMessage(paint, WM_PAINT, 0, 0);
        return Taken::Message;
      }
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    auto now = Clock::now();
    *nextTimer = Clock::time_point::max();
    // If the filter leaves out WM_TIMER, nextTimer stays at max and the caller waits without a
    // time limit.
    if (InFilter(WM_TIMER, low, high)) {
      Timer* earliest = nullptr;
      for (auto& timer : queue.timers) {
        if (!WindowFilterMatches(filter, timer.hwnd)) continue;
        // The timer due first wins; for equal times it is the one stored first.
        if (!earliest || timer.due < earliest->due) earliest = &timer;
      }
      // With an interval of 100 ms, a timer due at 1000 and taken at 1350 gives one message and is
      // next due at 1450. A peek leaves due unchanged, so the same timer is reported again.
      if (earliest && earliest->due <= now) {
        // A late timer fires once and restarts its period from now.
        if (remove) earliest->due = now + std::chrono::milliseconds(earliest->interval);
        *out = MakeMessage(earliest->hwnd, WM_TIMER, earliest->id,
                           reinterpret_cast<LPARAM>(earliest->proc));
        return Taken::Message;
      }
      // Nothing is due yet, so this is how long the caller may sleep. nextTimer has a value only
      // when the result is Nothing.
      if (earliest) *nextTimer = earliest->due;
    }
    return Taken::Nothing;
  }
}

// If the generation has already moved on since the scan, this returns at once, so work that
// arrives between scan and wait is not slept through. It does not tell a change from a timeout;
// GetMessageW simply scans again.
void WaitForWork(ThreadQueue& queue, Clock::time_point until, unsigned long long generation) {
  std::unique_lock<std::mutex> lock(queue.mutex);
  auto changed = [&] { return queue.generation != generation; };
  // max means no timer is pending, so the wait has no deadline.
  if (until == Clock::time_point::max())
    queue.wake.wait(lock, changed);
  else
    queue.wake.wait_until(lock, until, changed);
}

BOOL PostTo(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg) {
  std::lock_guard<std::mutex> lock(queue->mutex);
  // Tested under the mutex under which an ending thread clears it, so a message is either refused
  // or added while the thread is still alive.
  if (!queue->alive) return FALSE;
  QueuedMessage entry;
  entry.msg = msg;
  queue->posted.push_back(entry);
  queue->Notify();
  return TRUE;
}

}  // namespace

DWORD CurrentThreadId() {
  // Cached per thread, so the system call is made once in each.
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  // Only the owning thread reaches its holder, so this test needs no lock. After registration
  // other threads can find the queue by thread id.
  if (!holder.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = CurrentThreadId();
    {
      std::lock_guard<std::mutex> lock(queuesMutex);
      Queues()[queue->threadId] = queue;
    }
    holder.queue = queue;
  }
  return holder.queue;
}

// Null both for a thread that has ended and for one that has not yet used its queue.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard<std::mutex> lock(queuesMutex);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second.lock();
}

DWORD TickNow() {
  // The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; compare times
  // by unsigned subtraction.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                Clock::now().time_since_epoch())
                                .count());
}

void PostInput(HWND hwnd, const QueuedMessage& input) {
  auto window = GetWindowData(hwnd);
  if (!window || !window->queue) return;
  std::lock_guard<std::mutex> lock(window->queue->mutex);
  if (!window->queue->alive) return;
  // The entry keeps its raw marks; TakeOne works on them later, on the thread that owns the
  // window.
  window->queue->posted.push_back(input);
  window->queue->Notify();
}

// On the window's own thread the task runs before this returns. For another thread it is queued
// without a sender, so the caller does not wait, and it runs when that thread next handles sent
// messages. A task still queued when that thread ends is dropped without running.
void RunOnWindowThread(HWND hwnd, std::function<void()> task) {
  auto window = GetWindowData(hwnd);
  if (!window) return;
  if (window->threadId == CurrentThreadId() || !window->queue) {
    task();
    return;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->task = std::move(task);
  std::lock_guard<std::mutex> lock(window->queue->mutex);
  if (!window->queue->alive) return;
  window->queue->sent.push_back(std::move(sent));
  window->queue->Notify();
}

// Adds no entry but raises the generation, so a waiting owner scans again and finds work that is
// not queued, such as a window to paint.
void WakeOwner(const Window& window) {
  if (!window.queue) return;
  std::lock_guard<std::mutex> lock(window.queue->mutex);
  window.queue->Notify();
}

// Has to run while GetWindowData still finds the window, since the queue is reached through it.
// Sent messages stay in the queue; if the window is gone when they are handled, HandleSent answers
// 0.
void RemoveMessagesOf(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  if (!window || !window->queue) return;
  std::lock_guard<std::mutex> lock(window->queue->mutex);
  auto& posted = window->queue->posted;
  posted.erase(std::remove_if(posted.begin(), posted.end(),
                              [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
               posted.end());
  auto& timers = window->queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam,
                 LPARAM lParam) {
  WNDPROC proc;
  {
    // The procedure is copied under the lock, since it can be replaced meanwhile, and called after
    // the lock is released.
    std::lock_guard<std::mutex> lock(WindowsMutex());
    proc = window->proc;
  }
  return proc ? proc(window->handle, message, wParam, lParam) : 0;
}

}  // namespace window_system

using namespace window_system;

namespace {

LRESULT SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                        Clock::time_point deadline, bool* timedOut) {
  *timedOut = false;
  auto window = GetWindowData(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On the same thread this is a plain call: it bypasses the queue, does not count for
  // InSendMessage and ignores the deadline.
  if (window->threadId == CurrentThreadId() || !window->queue)
    return CallProc(window, message, wParam, lParam);

  auto self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  // The shared pointers keep both the message and the sender's queue alive, so a receiver that
  // finishes after the sender has timed out can still call Complete.
  sent->sender = self;
  {
    std::lock_guard<std::mutex> lock(window->queue->mutex);
    if (!window->queue->alive) return 0;
    window->queue->sent.push_back(sent);
    window->queue->Notify();
  }
  // While waiting, this thread answers what others send to it; that is what keeps
  // two threads sending to each other from deadlocking.
  for (;;) {
    std::shared_ptr<SentMessage> incoming;
    {
      std::unique_lock<std::mutex> lock(self->mutex);
      for (;;) {
        // Tested before the incoming messages, so a finished reply is returned even if more work
        // waits.
        if (sent->done) return sent->result;
        if (!self->sent.empty()) break;
        if (deadline == Clock::time_point::max()) {
          // Any Notify on this queue wakes it, posted messages included; the loop then tests both
          // conditions again.
          self->wake.wait(lock);
        } else if (self->wake.wait_until(lock, deadline) == std::cv_status::timeout &&
                   !sent->done && self->sent.empty()) {
          *timedOut = true;
          return 0;
        }
      }
      incoming = self->sent.front();
      self->sent.pop_front();
    }
    // The deadline limits only the waiting: a procedure called here may run past it.
    HandleSent(*self, incoming);
  }
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool timedOut;
  return SendWithTimeout(hwnd, message, wParam, lParam, Clock::time_point::max(), &timedOut);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeoutMs, DWORD_PTR* result) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Success is the return value 1; the procedure's own answer goes to *result, so an answer of 0
  // is not mistaken for a failure.
  bool timedOut;
  LRESULT value = SendWithTimeout(hwnd, message, wParam, lParam,
                                  Clock::now() + std::chrono::milliseconds(timeoutMs), &timedOut);
  if (timedOut) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(value);
  return 1;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a window the message goes to the calling thread's own queue.
  if (hwnd == nullptr) return PostThreadMessageW(CurrentThreadId(), message, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    // Reaches top-level windows of this process's list that are neither message-only nor foreign.
    // The result is TRUE even if posting to one of them fails.
    for (auto& window : AllWindows())
      if (!window->parent && !window->messageOnly && !window->foreign)
        PostMessageW(window->handle, message, wParam, lParam);
    return TRUE;
  }
  auto window = GetWindowData(hwnd);
  if (!window || !window->queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostTo(window->queue, MakeMessage(hwnd, message, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue on demand; another thread must already have one, or the post
  // fails.
  auto queue = threadId == CurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PostTo(queue, MakeMessage(nullptr, message, wParam, lParam));
}

// Sets a flag instead of queueing a message, so calling it twice before the flag is taken gives
// one WM_QUIT with the later exit code.
void PostQuitMessage(int exitCode) {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->quit = true;
  queue->quitCode = exitCode;
  queue->Notify();
}

BOOL InSendMessage() { return CurrentQueue()->handlingSent > 0 ? TRUE : FALSE; }

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // -1 is a filter for messages without a window and no handle, so it skips the validity test.
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto queue = CurrentQueue();
  for (;;) {
    Clock::time_point nextTimer;
    unsigned long long generation;
    // Messages sent by other threads are run inside this call and are not returned to the caller.
    Taken taken = TakeOne(*queue, msg, hwnd, filterMin, filterMax, true, &nextTimer, &generation);
    if (taken == Taken::Quit) {
      queue->lastMessage = *msg;
      return FALSE;
    }
    if (taken == Taken::Message) {
      queue->lastMessage = *msg;
      return TRUE;
    }
    WaitForWork(*queue, nextTimer, generation);
  }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  auto queue = CurrentQueue();
  Clock::time_point nextTimer;
  unsigned long long generation;
  Taken taken = TakeOne(*queue, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0,
                        &nextTimer, &generation);
  // Unlike in GetMessageW, a quit message gives TRUE here; the caller has to look for WM_QUIT in
  // msg.
  if (taken == Taken::Nothing) return FALSE;
  queue->lastMessage = *msg;
  return TRUE;
}

BOOL WaitMessage() {
  auto queue = CurrentQueue();
  MSG msg;
  Clock::time_point nextTimer;
  unsigned long long generation;
  // Returns without sleeping if something can be taken already; nothing is removed, so the
  // caller's next GetMessageW finds it.
  if (TakeOne(*queue, &msg, nullptr, 0, 0, false, &nextTimer, &generation) != Taken::Nothing)
    return TRUE;
  WaitForWork(*queue, nextTimer, generation);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  auto queue = CurrentQueue();
  // The character was left by TakeOne along with the key message. A different window means it
  // belongs to another key press.
  if ((msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) ||
      queue->pendingCharacter == 0 || queue->pendingCharacterWindow != msg->hwnd)
    return FALSE;
  QueuedMessage entry;
  entry.msg = *msg;
  // Only message and wParam change: a WM_KEYDOWN with pending character 'a' becomes a WM_CHAR with
  // wParam 0x61 and the same window, lParam and time.
  entry.msg.message = queue->pendingCharacterSystem ? WM_SYSCHAR : WM_CHAR;
  entry.msg.wParam = static_cast<WPARAM>(queue->pendingCharacter);
  // Cleared so that translating the same key message twice gives one character.
  queue->pendingCharacter = 0;
  std::lock_guard<std::mutex> lock(queue->mutex);
  // At the front, so the character is read before keys that were typed after it.
  queue->posted.push_front(entry);
  queue->Notify();
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  // A message without a window has no procedure to go to; only a timer with a callback has any
  // effect.
  if (!msg || !msg->hwnd) {
    if (msg && msg->message == WM_TIMER && msg->lParam)
      reinterpret_cast<TIMERPROC>(msg->lParam)(nullptr, WM_TIMER, msg->wParam, TickNow());
    return 0;
  }
  // A timer with a callback bypasses the window procedure; one without goes on as an ordinary
  // WM_TIMER.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, TickNow());
    return 0;
  }
  auto window = GetWindowData(msg->hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (msg->message == kServerGeometryMessage) {
    // A geometry that is no longer current is dropped, so an older position does not overwrite a
    // newer one.
    if (!ServerGeometryIsCurrent(msg->hwnd, msg->wParam)) return 0;
    // Set just for the length of the SetWindowPos call, to mark the change as coming from the
    // server. The window procedure does not see this message itself.
    applyingServerGeometry = true;
    // Position words are signed, so 0xFFF6 is -10, as on a screen left of the origin; width and
    // height are read as unsigned words.
    SetWindowPos(msg->hwnd, nullptr, GET_X_LPARAM(msg->wParam), GET_Y_LPARAM(msg->wParam),
                 LOWORD(msg->lParam), HIWORD(msg->lParam), SWP_NOZORDER | SWP_NOACTIVATE);
    applyingServerGeometry = false;
    return 0;
  }
  // A window procedure runs on the thread that owns the window, so the message is sent there and
  // this thread waits for the answer.
  if (window->threadId != CurrentThreadId())
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  LRESULT result = CallProc(window, msg->message, msg->wParam, msg->lParam);
  // A window that ignores WM_PAINT would otherwise be asked for ever.
  if (msg->message == WM_PAINT) ValidateRect(msg->hwnd, nullptr);
  return result;
}

DWORD GetMessagePos() {
  auto& last = CurrentQueue()->lastMessage;
  // x goes into the low word and y into the high word: (300, 200) gives 0x00C8012C. Negative
  // coordinates keep their sign if the caller reads the words as signed.
  return static_cast<DWORD>(MAKELONG(static_cast<SHORT>(last.pt.x), static_cast<SHORT>(last.pt.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue()->lastMessage.time); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  static std::mutex mutex;
  static std::map<std::wstring, UINT> names;
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001.
  // emplace leaves a known name alone and returns its old number.
  auto [it, added] = names.emplace(name, 0xC000 + static_cast<UINT>(names.size()));
  return it->second;
}

// ---- timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    auto window = GetWindowData(hwnd);
    if (!window || !window->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // The timer lives in the queue of the window's thread, so WM_TIMER comes up there even if
    // another thread calls SetTimer.
    queue = window->queue;
  } else {
    queue = CurrentQueue();
  }
  // Windows raises periods below 10 ms to 10 ms.
  UINT interval = std::max<UINT>(elapseMs, 10);
  std::lock_guard<std::mutex> lock(queue->mutex);
  if (!hwnd) {
    // Ids of window-less timers are unique in the process, as on Windows.
    static std::atomic<UINT_PTR> nextId{0x7000};
    id = ++nextId;
  }
  // The same window and id means the same timer: setting it again changes its interval and
  // callback and restarts the period.
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == queue->timers.end()) it = queue->timers.insert(queue->timers.end(), Timer{});
  it->hwnd = hwnd;
  it->id = id;
  it->interval = interval;
  it->proc = proc;
  it->due = Clock::now() + std::chrono::milliseconds(interval);
  // A thread already waiting had computed its deadline without this timer; the wake-up makes it
  // scan again.
  queue->Notify();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    auto window = GetWindowData(hwnd);
    if (!window || !window->queue) return FALSE;
    queue = window->queue;
  } else {
    queue = CurrentQueue();
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == queue->timers.end()) return FALSE;
  // No wake-up is needed: a thread sleeping towards this timer wakes at the old time, finds
  // nothing due and waits again.
  queue->timers.erase(it);
  // A WM_TIMER already waiting in a PeekMessage(PM_NOREMOVE) copy is not recalled;
  // timers are generated, never queued, so nothing else to remove.
  return TRUE;
}
