/*
 * Supplies Windows tick counts, system times and file times from the Linux clocks, and converts
 * between the two time forms. Tests can replace either clock; the replacements sit in one locked
 * structure that each clock read looks at first. Wall-clock readings pass through Now, then are
 * split into calendar fields or counted in 100 ns steps.
 */
#include "platform/time.h"

#include <time.h>

#include <mutex>
#include <thread>

namespace {

struct Sources {
  std::mutex lock;
  TickSource ticks;
  WallClockSource wallClock;
};

Sources& TheSources() {
  // Leaked on purpose, so that code running during process exit can still ask for the time.
  static auto* sources = new Sources;
  return *sources;
}

std::chrono::system_clock::time_point Now() {
  Sources& sources = TheSources();
  std::lock_guard guard(sources.lock);
  // The replacement runs with the lock held, and the mutex is not recursive: it must not call back
  // into the clock functions or setters here.
  return sources.wallClock ? sources.wallClock() : std::chrono::system_clock::now();
}

// Windows FILETIME counts 100 ns steps since 1601-01-01; Unix time starts 11644473600 s later.
constexpr long long kFileTimeUnixOffset = 116444736000000000LL;

SYSTEMTIME Broken(std::chrono::system_clock::time_point point, bool local) {
  auto sinceEpoch = point.time_since_epoch();
  // Rounds down, not towards zero, so the milliseconds are never negative: 1 ms before 1970
  // becomes second -1 and 999 ms.
  auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  time_t unixSeconds = static_cast<time_t>(seconds.count());
  struct tm parts {};
  if (local)
    localtime_r(&unixSeconds, &parts);
  else
    gmtime_r(&unixSeconds, &parts);
  SYSTEMTIME time;
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec);
  time.wMilliseconds = static_cast<WORD>(milliseconds);
  return time;
}

}  // namespace

ULONGLONG GetTickCount64() {
  {
    Sources& sources = TheSources();
    std::lock_guard guard(sources.lock);
    if (sources.ticks) return sources.ticks();
  }
  timespec now {};
  // The monotonic clock does not jump when the wall clock is set, so differences between ticks
  // stay meaningful.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

// Keeps the low 32 bits, which wrap to 0 after about 49.7 days; an unsigned difference of two
// values is still right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void GetLocalTime(LPSYSTEMTIME time) {
  if (time) *time = Broken(Now(), true);
}

void GetSystemTime(LPSYSTEMTIME time) {
  if (time) *time = Broken(Now(), false);
}

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (!time) return;
  // Nanoseconds divided by 100 give the steps. At the Unix epoch the sum is the offset alone,
  // 0x019DB1DED53E8000, stored as high 0x019DB1DE and low 0xD53E8000.
  auto steps = std::chrono::duration_cast<std::chrono::nanoseconds>(Now().time_since_epoch()).count() / 100 +
               kFileTimeUnixOffset;
  time->dwLowDateTime = static_cast<DWORD>(steps);
  time->dwHighDateTime = static_cast<DWORD>(steps >> 32);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
  // wDayOfWeek is neither checked nor used, since the date alone fixes the moment.
  if (!systemTime || !fileTime || systemTime->wMonth < 1 || systemTime->wMonth > 12 || systemTime->wDay < 1 ||
      systemTime->wDay > 31 || systemTime->wHour > 23 || systemTime->wMinute > 59 || systemTime->wSecond > 59 ||
      systemTime->wMilliseconds > 999)
    return FALSE;
  struct tm parts {};
  parts.tm_year = systemTime->wYear - 1900;
  parts.tm_mon = systemTime->wMonth - 1;
  parts.tm_mday = systemTime->wDay;
  parts.tm_hour = systemTime->wHour;
  parts.tm_min = systemTime->wMinute;
  parts.tm_sec = systemTime->wSecond;
  // timegm reads the fields as UTC, whatever the local zone. Midnight on 2 January 1970 gives
  // 86400 s, so 864000000000 steps plus the offset.
  long long steps = static_cast<long long>(timegm(&parts)) * 10000000LL + systemTime->wMilliseconds * 10000LL +
                    kFileTimeUnixOffset;
  fileTime->dwLowDateTime = static_cast<DWORD>(steps);
  fileTime->dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) return FALSE;
  long long steps = (static_cast<long long>(fileTime->dwHighDateTime) << 32 | fileTime->dwLowDateTime) -
                    kFileTimeUnixOffset;
  std::chrono::system_clock::time_point point{std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::nanoseconds(steps * 100))};
  *systemTime = Broken(point, false);
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  // Zero only offers the processor to other threads, without a timed wait.
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTickSourceForTesting(TickSource source) {
  Sources& sources = TheSources();
  std::lock_guard guard(sources.lock);
  // An empty source brings the real clock back, because GetTickCount64 tests it before each use.
  sources.ticks = std::move(source);
}

void SetWallClockSourceForTesting(WallClockSource source) {
  Sources& sources = TheSources();
  std::lock_guard guard(sources.lock);
  sources.wallClock = std::move(source);
}
