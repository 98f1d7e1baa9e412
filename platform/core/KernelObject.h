// The objects behind HANDLE values, private to the platform layer. A handle is a
// pointer to a KernelObject; the live set keeps handles checkable, so that a stale
// or made-up handle is refused rather than dereferenced. Waitable objects share one
// lock and one condition variable: waits are rare and short in this system, and a
// single lock makes waiting on several objects at once simple and race-free.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/handle.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;

  // Waitable objects override these; both run under WaitLock().
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaled() const { return false; }
  // Called once a wait has been satisfied by this object (auto-reset events reset,
  // mutexes take their new owner).
  virtual void Acquire() {}
  // True once after Acquire took over a mutex whose owner ended without releasing it.
  virtual bool TakeAbandoned() { return false; }
  // Waits that must poll something outside the process (a lock held by another
  // process) report it, so that the wait loop wakes up now and then.
  virtual bool NeedsPolling() const { return false; }
};

// Registers a new object and returns its handle (reference count 1).
HANDLE OpenHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (with ERROR_INVALID_HANDLE set) if none.
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);

template <typename Object>
std::shared_ptr<Object> LookUpHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<Object>(LookUpHandle(handle));
}

std::mutex& WaitLock();
// Wakes every waiter; call after a change of signal state, holding WaitLock() or not.
void NotifyWaiters();

}  // namespace platform
