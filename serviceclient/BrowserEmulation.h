// The browser-emulation value that makes the host program's embedded web control
// behave like the installed browser engine.
#pragma once

#include "platform/wintypes.h"

namespace Talk2Svr {

// 8 to 11 give 8000 to 11000; any other engine version gives 0.
DWORD BrowserEmulationValue(WORD majorVersion);

// Writes the value for the host executable into the existing FeatureControl key of
// the current user; a missing key is not created, and any failure changes nothing.
void SetBrowserEmulation();

}  // namespace Talk2Svr
