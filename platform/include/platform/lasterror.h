// The calling thread's last error code, as the Windows functions of this layer set it.
#pragma once

#include "platform/wintypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);
