// The upgrade started from the upgrade window's "立即升级": apply the offered package
// in place and tell the user to restart.
#pragma once

namespace Talk2Svr {

class CMessageWnd;

// Starts the upgrade on a thread of its own; nothing waits for it.
void StartUpgradeThread(CMessageWnd* window);

}  // namespace Talk2Svr
