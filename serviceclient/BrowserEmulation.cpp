#include "BrowserEmulation.h"

namespace Talk2Svr {

DWORD BrowserEmulationValue(WORD majorVersion) {
  return majorVersion >= 8 && majorVersion <= 11 ? majorVersion * 1000u : 0u;
}

// There is no registry yet in the platform layer, and no embedded browser engine
// whose version could be read: until the registry stands, nothing is written.
void SetBrowserEmulation() {}

}  // namespace Talk2Svr
