/*
 * Reads the system DPI, with 96 as the fallback for zero.
 */
#include "DuiLib/DPI.h"
#include "platform/win32.h"

namespace DuiLib {

int CDPI::GetMainMonitorDPI() {
  UINT dpi = GetDpiForSystem();
  return dpi > 0 ? static_cast<int>(dpi) : 96;
}

}  // namespace DuiLib
