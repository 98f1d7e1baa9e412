/*
 * Runs Windows-style threads on detached std::thread objects, with a shared ThreadObject as the
 * link between a thread, its creator and its handles. The new thread first reports its id, then
 * waits to be started, runs its body and stores the exit code, which wakes the waiters. The
 * object's state is guarded by WaitLock, and one condition variable serves both the id and the
 * start. Ending a thread early is done by an exception that the thread's entry catches.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "KernelObject.h"
#include "platform/lasterror.h"

using namespace platform;

namespace {

#define ZROCR_CURRENT_THREAD_PSEUDO_HANDLE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)))

class ThreadObject : public KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  // Nothing sets finished_ back, so an ended thread stays signalled for later waits too.
  bool IsSignaled() const override { return finished_; }

  void Start() {
    {
      std::lock_guard guard(WaitLock());
      started_ = true;
    }
    startCondition_.notify_all();
  }
  // The new thread reports its id before anything else; its creator waits for it.
  void SetId(DWORD threadId) {
    {
      std::lock_guard guard(WaitLock());
      id_ = threadId;
    }
    startCondition_.notify_all();
  }
  DWORD WaitForId() {
    std::unique_lock guard(WaitLock());
    // Zero means not yet reported. The test is needed because Start notifies the same condition,
    // possibly before the id is there.
    startCondition_.wait(guard, [this] { return id_ != 0; });
    return id_;
  }
  DWORD Id() const {
    std::lock_guard guard(WaitLock());
    return id_;
  }
  // Called on the new thread: holds a suspended thread until it is resumed.
  void WaitUntilStarted() {
    std::unique_lock guard(WaitLock());
    startCondition_.wait(guard, [this] { return started_; });
  }
  void Finish(DWORD exitCode) {
    {
      std::lock_guard guard(WaitLock());
      exitCode_ = exitCode;
      finished_ = true;
    }
    NotifyWaiters();
  }
  DWORD ExitCode() const {
    std::lock_guard guard(WaitLock());
    // A thread that ends with the value of STILL_ACTIVE cannot be told from a running one by this
    // call.
    return finished_ ? exitCode_ : STILL_ACTIVE;
  }
  bool IsStarted() const {
    std::lock_guard guard(WaitLock());
    return started_;
  }


 private:
  DWORD id_ = 0;
  bool started_ = false;
  bool finished_ = false;
  DWORD exitCode_ = 0;
  std::condition_variable startCondition_;
};

// ExitThread unwinds the thread's stack by throwing this; the thread's entry
// catches it and finishes with the code it carries.
struct ThreadExit {
  DWORD exitCode;
};

// Tells ExitThread whether this thread's stack has the handler for ThreadExit below it.
thread_local bool startedByUs = false;

HANDLE StartThread(std::function<DWORD()> body, DWORD creationFlags, DWORD* threadId) {
  auto object = std::make_shared<ThreadObject>();
  bool suspended = creationFlags & CREATE_SUSPENDED;
  // Done before the thread exists, so that WaitUntilStarted lets it straight through.
  if (!suspended) object->Start();
  try {
    // Everything the new thread touches is owned by the shared object, so the
    // creator may return as soon as it knows the id.
    std::thread([object, body = std::move(body)] {
      // The id must come before the wait: the creator blocks in WaitForId, and a suspended thread
      // would otherwise keep it there until a resume that it could not yet ask for.
      object->SetId(GetCurrentThreadId());
      object->WaitUntilStarted();
      startedByUs = true;
      DWORD exitCode = 0;
      try {
        exitCode = body();
      } catch (const ThreadExit& exit) {
        exitCode = exit.exitCode;
      }
      object->Finish(exitCode);
    }).detach();
  } catch (const std::system_error&) {
    // std::thread throws when the system cannot make a thread. No thread will report an id then,
    // so the code must leave before WaitForId.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD id = object->WaitForId();
  if (threadId) *threadId = id;
  return OpenHandle(object);
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return StartThread([start, parameter] { return start(parameter); }, creationFlags, threadId);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* argument, unsigned initFlag,
                              unsigned* threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD id = 0;
  HANDLE handle = StartThread([start, argument] { return static_cast<DWORD>(start(argument)); }, initFlag, &id);
  // After a failure id is still 0, so the caller gets a zero id along with the zero handle.
  if (threadId) *threadId = id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

void ExitThread(DWORD exitCode) {
  // Throwing runs the destructors of the body's locals. Code in between must let the exception
  // pass, or the thread goes on running.
  if (startedByUs) throw ThreadExit{exitCode};
  pthread_exit(nullptr);  // a thread we did not start has no handle to report to
}

void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }

DWORD ResumeThread(HANDLE thread) {
  auto object = LookUpHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  // Suspension is a flag, not a count: the first resume of a suspended thread returns 1, later
  // ones return 0 and change nothing.
  DWORD previousSuspendCount = object->IsStarted() ? 0 : 1;
  object->Start();
  return previousSuspendCount;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = LookUpHandleAs<ThreadObject>(thread);
  if (!object || !exitCode) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = object->ExitCode();
  return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
  // The pseudo handle means whichever thread is calling, so it is answered before the handle
  // lookup.
  if (thread == ZROCR_CURRENT_THREAD_PSEUDO_HANDLE) return GetCurrentThreadId();
  auto object = LookUpHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->Id();
}

DWORD GetCurrentThreadId() {
  // The kernel's thread id, asked for once per thread. It is never 0, which WaitForId relies on,
  // and it is the number under /proc/self/task by which a mutex checks that its owner is alive.
  thread_local DWORD id = static_cast<DWORD>(gettid());
  return id;
}

HANDLE GetCurrentThread() { return ZROCR_CURRENT_THREAD_PSEUDO_HANDLE; }

// The priority is ignored and success reported, so callers carry on.
BOOL SetThreadPriority(HANDLE, int) { return TRUE; }
