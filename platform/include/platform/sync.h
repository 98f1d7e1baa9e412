// Synchronisation objects: critical sections, events, mutexes and semaphores,
// waited on with WaitForSingleObject (platform/handle.h). Named events and
// semaphores are shared within the process. Named mutexes span processes: a lock
// file in the user's runtime folder, held with flock, so a mutex is released by the
// system when its holder dies; a second CreateMutex of the same name, in this or
// another process, succeeds with ERROR_ALREADY_EXISTS. A mutex whose owner thread
// ends without releasing it is abandoned: the next wait takes it over and returns
// WAIT_ABANDONED.
#pragma once

#include <string>

#include "platform/handle.h"

#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define MUTEX_ALL_ACCESS 0x001F0001
#define EVENT_ALL_ACCESS 0x001F0003
#define SYNCHRONIZE 0x00100000

// Recursive, like its Windows namesake. The caller owns the structure; the lock
// behind it lives from Initialize to Delete.
struct CRITICAL_SECTION {
  void* lock = nullptr;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// ERROR_NOT_OWNER when the calling thread does not hold the mutex.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

#define CreateEvent CreateEventW
#define CreateMutex CreateMutexW
#define CreateSemaphore CreateSemaphoreW

// Where the lock files of named mutexes lie: $XDG_RUNTIME_DIR when it is set and
// private, else a folder in the private temp folder. Tests point it elsewhere.
std::wstring GetNamedMutexFolder();
void SetNamedMutexFolderForTesting(const std::wstring& folder);
