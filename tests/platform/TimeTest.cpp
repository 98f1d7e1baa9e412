/*
 * Replaces the tick and wall clock sources with lambdas over local variables to test wrapping and
 * conversion. Each test puts the real source back before its locals go out of scope.
 */
#include <gtest/gtest.h>

#include "platform/time.h"

namespace {

TEST(Time, TickCountWrapsAt32Bits) {
  // Starts at 0xFFFFFFFA. Ten ticks later the 64-bit count is 0x100000004, whose low 32 bits are
  // 4, and 4 - 0xFFFFFFFA modulo 2^32 is 10.
  ULONGLONG now = 0xFFFFFFFFull - 5;
  SetTickSourceForTesting([&] { return now; });
  DWORD before = GetTickCount();
  now += 10;
  DWORD after = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFFFAu);
  EXPECT_EQ(after, 4u);
  EXPECT_EQ(static_cast<DWORD>(after - before), 10u) << "elapsed time survives the wrap in unsigned arithmetic";
  EXPECT_EQ(GetTickCount64(), 0x100000004ull);
  SetTickSourceForTesting({});
  EXPECT_LT(GetTickCount64(), 0xFFFFFFFFull * 1000);
}

TEST(Time, WallClockIsInjectableAndConvertsToFileTime) {
  using namespace std::chrono;
  // 2024-02-29 09:05:07.250 UTC, a Thursday.
  system_clock::time_point point = sys_days{year{2024} / 2 / 29} + hours{9} + minutes{5} + seconds{7} + milliseconds{250};
  SetWallClockSourceForTesting([&] { return point; });
  SYSTEMTIME time;
  GetSystemTime(&time);
  EXPECT_EQ(time.wYear, 2024);
  EXPECT_EQ(time.wMonth, 2);
  EXPECT_EQ(time.wDay, 29);
  // Days count from Sunday as 0, so Thursday is 4.
  EXPECT_EQ(time.wDayOfWeek, 4);
  EXPECT_EQ(time.wHour, 9);
  EXPECT_EQ(time.wMinute, 5);
  EXPECT_EQ(time.wSecond, 7);
  EXPECT_EQ(time.wMilliseconds, 250);

  // Both routes agree exactly because the chosen time has whole milliseconds, the finest step
  // SYSTEMTIME can hold.
  FILETIME fileTime, now;
  ASSERT_TRUE(SystemTimeToFileTime(&time, &fileTime));
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(fileTime.dwLowDateTime, now.dwLowDateTime);
  EXPECT_EQ(fileTime.dwHighDateTime, now.dwHighDateTime);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wMilliseconds, 250);
  SetWallClockSourceForTesting({});
}

}  // namespace
