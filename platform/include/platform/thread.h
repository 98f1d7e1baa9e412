// Threads with waitable handles. A thread handle is signalled when the thread
// ends and keeps its exit code until closed; closing the handle does not stop the
// thread. There is no TerminateThread: a worker that must stop is told so by a
// flag, and at exit the process ends with its threads.
#pragma once

#include <cstdint>

#include "platform/handle.h"

#define CREATE_SUSPENDED 0x00000004
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_ABOVE_NORMAL 1

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// The C runtime's form; returns the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlag, unsigned* threadId);
// Ends the calling thread, which must have been started by CreateThread or
// _beginthreadex; objects on its stack are destroyed on the way out.
[[noreturn]] void ExitThread(DWORD exitCode);
[[noreturn]] void _endthreadex(unsigned exitCode);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetThreadId(HANDLE thread);
DWORD GetCurrentThreadId();
// A pseudo handle that stands for the calling thread; it need not be closed.
HANDLE GetCurrentThread();
// Accepted for callers that set priorities; the scheduler decides here.
BOOL SetThreadPriority(HANDLE thread, int priority);
