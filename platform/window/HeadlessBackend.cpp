// The display of a process that paints in memory: a 1920 x 1080 screen at 96 DPI that
// only this process's windows cover. Windows keep their pictures in memory.

#include "DisplayBackend.h"

namespace window_system {

namespace {

// Stands in for a display when nothing is shown: actions on native windows do nothing, and queries
// return fixed values or report that there is no answer. IsReal returns false, which GetCursorPos
// and SetCursorPos test before they turn to the backend's pointer. CreateNative returns 0, the
// value that the input code takes to mean no native window, so it makes no grab or shape calls for
// it.
class HeadlessBackend : public DisplayBackend {
 public:
  bool IsReal() const override { return false; }
  unsigned long CreateNative(HWND, const RECT&, DWORD, DWORD, const std::wstring&) override {
    return 0;
  }
  void DestroyNative(unsigned long) override {}
  void ShowNative(unsigned long, bool, bool) override {}
  bool CanIconify() override { return true; }
  void IconifyNative(unsigned long) override {}
  void MoveNative(unsigned long, const RECT&) override {}
  void RaiseNative(unsigned long, bool) override {}
  void SetTitle(unsigned long, const std::wstring&) override {}
  void SetOwner(unsigned long, unsigned long) override {}
  void ActivateNative(unsigned long) override {}
  unsigned long WindowOfProcess(long) override { return 0; }
  void SetInputFocus(unsigned long) override {}
  void SetInputMethodTarget(unsigned long, POINT) override {}
  void Present(unsigned long, cairo_surface_t*, const RECT&) override {}
  cairo_surface_t* ReadNativePixels(unsigned long, int, int) override { return nullptr; }
  RECT ScreenRect() override { return RECT{0, 0, 1920, 1080}; }
  RECT WorkArea() override { return ScreenRect(); }
  UINT Dpi() override { return USER_DEFAULT_SCREEN_DPI; }
  cairo_surface_t* GrabScreen(const RECT&) override { return nullptr; }
  std::vector<ForeignWindow> StackedWindows() override { return {}; }
  void SetCursorShape(unsigned long, int) override {}
  // False leaves the caller's point unwritten, so the position has to come from the cached cursor.
  bool QueryPointer(POINT*) override { return false; }
  void WarpPointer(POINT) override {}
  void GrabPointer(unsigned long, bool) override {}
  void ClaimClipboard() override {}
  bool ReadClipboardText(std::string*) override { return false; }
};

}  // namespace

// Each call allocates a new instance, and nothing here keeps a pointer to it.
DisplayBackend* CreateHeadlessBackend() { return new HeadlessBackend(); }

}  // namespace window_system
