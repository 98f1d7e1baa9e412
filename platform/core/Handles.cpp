/*
 * Keeps the process-wide map from HANDLE values to shared objects, and closes, duplicates and
 * waits on them. The table's own mutex guards the map, while signal states are tested under the
 * separate WaitLock. A wait first looks up all its handles, then tests the objects and sleeps on
 * one shared condition until a notification, a poll interval or the deadline makes it test again.
 * Lookups return shared pointers, so closing a handle doesn't destroy an object still in use.
 */
#include <chrono>
#include <unordered_map>
#include <vector>

#include "KernelObject.h"
#include "platform/lasterror.h"

namespace platform {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
  // Handle values are never reused, so a stale handle can never reach a newer object.
  std::uintptr_t next = 0x1000;
};

HandleTable& Table() {
  static auto* table = new HandleTable;  // outlives every static destructor that closes handles
  return *table;
}

std::condition_variable& WaitCondition() {
  static auto* condition = new std::condition_variable;
  return *condition;
}

}  // namespace

HANDLE OpenHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  // The handle is a counter value, not the object's address: 0x1000, then 0x1004 and so on.
  HANDLE handle = reinterpret_cast<HANDLE>(table.next);
  table.next += 4;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(handle);
  if (found == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second;
}

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace platform

using namespace platform;

BOOL CloseHandle(HANDLE handle) {
  // The pseudo handles of the current process (-1) and thread (-2) need no closing.
  auto value = reinterpret_cast<LONG_PTR>(handle);
  if (value == -1 || value == -2) return TRUE;
  // Declared outside the block so that the last reference outlives the guard. A destructor that
  // closed another handle under the guard would lock the same non-recursive mutex twice.
  std::shared_ptr<KernelObject> object;
  {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.objects.find(handle);
    if (found == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(found->second);
    table.objects.erase(found);
  }
  object.reset();  // the object's own clean-up runs outside the table lock
  return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD options) {
  auto object = LookUpHandle(source);
  if (!object || !target) {
    // For a bad source LookUpHandle has already set the error.
    if (object) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *target = OpenHandle(object);
  // Both handles lead to the same object, so duplicates of a file share its position. The source
  // is closed only after the new handle holds its reference.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  bool polling = false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookUpHandle(handles[i]);
    if (!object || !object->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    polling = polling || object->NeedsPolling();
    objects.push_back(std::move(object));
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock guard(WaitLock());
  for (;;) {
    // Nothing is acquired until every object is signaled in the same pass, so a wait never takes
    // just some of them.
    if (waitAll) {
      bool all = true;
      for (auto& object : objects) all = all && object->IsSignaled();
      if (all) {
        bool abandoned = false;
        for (auto& object : objects) {
          object->Acquire();
          // TakeAbandoned stands on the left so that it runs for each object; after || it would be
          // skipped once one was abandoned.
          abandoned = object->TakeAbandoned() || abandoned;
        }
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      // The lowest signaled index wins; the third object alone gives WAIT_OBJECT_0 + 2.
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignaled()) {
          objects[i]->Acquire();
          return (objects[i]->TakeAbandoned() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
      }
    }
    // Comes after the tests, so a timeout of 0 still checks the objects once.
    if (milliseconds != INFINITE && Clock::now() >= deadline) return WAIT_TIMEOUT;
    auto wakeUp = milliseconds == INFINITE ? Clock::time_point::max() : deadline;
    // A change outside the process notifies nobody here, so such objects are tested again every 10
    // ms at the latest.
    if (polling) wakeUp = std::min(wakeUp, Clock::now() + std::chrono::milliseconds(10));
    if (wakeUp == Clock::time_point::max())
      WaitCondition().wait(guard);
    else
      WaitCondition().wait_until(guard, wakeUp);
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
