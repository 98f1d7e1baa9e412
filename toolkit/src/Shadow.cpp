#include "DuiLib/Shadow.h"

namespace DuiLib {

// There is nothing to prepare, so this reports success at once.
bool CShadowUI::Initialize(HINSTANCE) { return true; }

}  // namespace DuiLib
