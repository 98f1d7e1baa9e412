#include "DisplayBackend.h"

namespace window_system {
DisplayBackend* CreateX11Backend() { return nullptr; }
}  // namespace window_system
