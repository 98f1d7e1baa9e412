/*
 * Runs ApplyUpdatePackage for the service client and turns its result into messages for the
 * upgrade window. StartUpgradeThread leads through UpgradeThreadProc to ApplyUpdatePackageFor,
 * which copies the owner's settings into a job. Called without a window, that function reports
 * nothing and just returns the result.
 */
#include "UpgradeThread.h"

#include "MessageWnd.h"
#include "WindowThreads.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

namespace Talk2Svr {

UpdatePackageResult ApplyUpdatePackageFor(CTalk2Svr& owner, HWND upgradeWindow) {
  // The window's controls belong to its own thread: changes go there as sent messages.
  if (upgradeWindow) {
    ::SendMessageW(upgradeWindow, WM_UPGRADE_STATE, 1, 0);
    ::SendMessageW(upgradeWindow, WM_UPGRADE_PROGRESS, 1, 0);
  }
  UpdatePackageJob job;
  job.programFolder = owner.GetCurrentPathW();
  job.mainIniPath = owner.IniPath();
  job.info = owner.UpdateInfo();
  job.confirmed = upgradeWindow != nullptr;
  const UpdatePackageResult result = ApplyUpdatePackage(job);
  if (!upgradeWindow) return result;

  switch (result) {
    case UpdatePackageResult::kApplied:
      ::SendMessageW(upgradeWindow, WM_UPGRADE_STATE, 1, 1);
      // Modal on this thread: the return below waits until that window has closed.
      owner.MessageWndUI(NewVersion, false, nullptr, true);
      break;
    case UpdatePackageResult::kInstallerStarted:
    case UpdatePackageResult::kInstallerFailed:
      ::PostMessageW(upgradeWindow, WM_CLOSE, 1, 0);
      break;
    default:
      // Nothing was applied: the window says so and the user may close it.
      ::SendMessageW(upgradeWindow, WM_UPGRADE_STATE, 0, 2);
      break;
  }
  return result;
}

unsigned UpgradeThreadProc(CTalk2Svr& owner, HWND upgradeWindow) {
  ApplyUpdatePackageFor(owner, upgradeWindow);
  return 0;
}

void StartUpgradeThread(CMessageWnd* window) {
  // Owner and handle are read here because the new thread must not touch the window object, which
  // may be gone by then.
  CTalk2Svr* owner = window->Owner();
  const HWND hwnd = window->GetHWND();
  if (!owner) return;
  StartWindowThread([owner, hwnd] { UpgradeThreadProc(*owner, hwnd); });
}

}  // namespace Talk2Svr
