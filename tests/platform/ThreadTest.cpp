/*
 * Checks that thread handles can be waited on and keep the exit code after the thread has ended.
 * One worker returns normally and the other ends itself early, and both report through a shared
 * atomic.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync.h"
#include "platform/thread.h"

namespace {

DWORD Worker(LPVOID parameter) {
  auto* value = static_cast<std::atomic<int>*>(parameter);
  value->store(1);
  return 17;
}

unsigned ExitingWorker(void* parameter) {
  // Stores 2 only if the destructor runs, which needs the stack to be unwound, since _endthreadex
  // does not return.
  struct Guard {
    std::atomic<int>* value;
    ~Guard() { value->store(2); }
  } guard{static_cast<std::atomic<int>*>(parameter)};
  _endthreadex(23);
}

TEST(Thread, HandlesAreWaitableAndKeepTheExitCode) {
  std::atomic<int> value{0};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, Worker, &value, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT) << "a suspended thread does not run";
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(value.load(), 0);
  // ResumeThread returns the previous suspend count: 1 means that this call set the thread going.
  EXPECT_EQ(ResumeThread(thread), 1u);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 17u);
  EXPECT_EQ(value.load(), 1);
  CloseHandle(thread);

  unsigned threadId = 0;
  // _beginthreadex returns the handle as an integer, hence the cast.
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ExitingWorker, &value, 0, &threadId));
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(WaitForSingleObject(handle, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 23u);
  EXPECT_EQ(value.load(), 2) << "ending the thread early still unwinds its stack";
  CloseHandle(handle);
}

}  // namespace
