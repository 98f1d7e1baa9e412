// Clocks and sleeping. Both clocks can be replaced in tests: the tick source stands
// for the time since start-up, the wall-clock source for the calendar time.
#pragma once

#include <chrono>
#include <functional>

#include "platform/wintypes.h"

// Milliseconds since the system started, wrapping at 2^32 (about 49.7 days).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(FILETIME* time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
void Sleep(DWORD milliseconds);

// Test seams. An empty function restores the real clock.
using TickSource = std::function<ULONGLONG()>;
using WallClockSource = std::function<std::chrono::system_clock::time_point()>;
void SetTickSourceForTesting(TickSource source);
void SetWallClockSourceForTesting(WallClockSource source);
