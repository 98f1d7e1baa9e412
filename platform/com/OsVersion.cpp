// GetVersionExW with a version tests can choose.
#include <atomic>

#include "platform/lasterror.h"
#include "platform/osversion.h"

namespace {

constexpr DWORD kMajor = 10, kMinor = 0, kBuild = 19045;
// Both zero means that no version was chosen and the defaults apply.
std::atomic<DWORD> reportedMajor{0}, reportedMinor{0};

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  // The caller must fill in the structure size before the call.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD major = reportedMajor.load(), minor = reportedMinor.load();
  // One non-zero part is enough: 6 and 0 report 6.0. The build number stays the default.
  bool chosen = major != 0 || minor != 0;
  info->dwMajorVersion = chosen ? major : kMajor;
  info->dwMinorVersion = chosen ? minor : kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

// Passing 0 and 0 brings the defaults back.
void SetReportedVersionForTesting(DWORD major, DWORD minor) {
  reportedMajor = major;
  reportedMinor = minor;
}
