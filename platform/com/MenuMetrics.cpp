// The menu check-mark size, which menu icons are drawn at.
#include "platform/ownerdraw.h"
#include "platform/window.h"

namespace {

constexpr int kCheckMarkSizeAt96Dpi = 16;

int CheckMarkMetric(int index) {
  int size = GetSystemMetrics(index);
  return size > 0 ? size : kCheckMarkSizeAt96Dpi;
}

}  // namespace

int GetMenuCheckMarkWidth() { return CheckMarkMetric(SM_CXMENUCHECK); }
int GetMenuCheckMarkHeight() { return CheckMarkMetric(SM_CYMENUCHECK); }
