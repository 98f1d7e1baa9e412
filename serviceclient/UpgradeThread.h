// The upgrade as the user starts it from the upgrade window, and as the update check
// applies a quiet one.
#pragma once

#include "UpdatePackage.h"
#include "platform/wintypes.h"

namespace Talk2Svr {

class CMessageWnd;
class CTalk2Svr;

// Starts UpgradeThreadProc for the upgrade window on a thread of its own; only the exit
// waits for it.
void StartUpgradeThread(CMessageWnd* window);

// The upgrade thread's entry: applies the package for the upgrade window; returns 0.
unsigned UpgradeThreadProc(CTalk2Svr& owner, HWND upgradeWindow);

// Applies the offered package; with the upgrade window, reports to it and, for an
// applied archive, opens the new-version window that leads to the restart.
UpdatePackageResult ApplyUpdatePackageFor(CTalk2Svr& owner, HWND upgradeWindow);

}  // namespace Talk2Svr
