// The operating-system version as the Windows version functions report it. This
// system reports itself as Windows 10 (10.0): code that chooses between the old
// and the current road takes the current one. Tests may report another version to
// drive a road kept for older systems.
#pragma once

#include "platform/wintypes.h"

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  WCHAR szCSDVersion[128] = {};
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using OSVERSIONINFO = OSVERSIONINFOW;

#define VER_PLATFORM_WIN32_NT 2

// ERROR_INVALID_PARAMETER when dwOSVersionInfoSize is not the record's size.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
inline BOOL GetVersionEx(LPOSVERSIONINFOW info) { return GetVersionExW(info); }

// Test seam: the version that GetVersionExW reports from now on; (0, 0) restores
// the real one.
void SetReportedVersionForTesting(DWORD major, DWORD minor);
