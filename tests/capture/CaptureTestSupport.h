// What the capture tests share: an owner window standing in for the main window,
// a reader of the captured BMP files, and the four-colour picture the tests put
// on the screen to see where the captured pixels came from.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "DuiLib/UIlib.h"
#include "ReadyProcess.h"
#include "platform/win32.h"

namespace capture_test {

// The colour (0xRRGGBB) at a point of a w x h picture split into four quadrants.
std::uint32_t QuadrantColour(int x, int y, int width, int height);
inline const std::uint32_t kQuadrants[4] = {0xE02020, 0x20C040, 0x2040E0, 0xF0D020};

// Receives WM_CAPTURE_DONE as the main window does: records the path, shows
// itself and posts the capture window's close.
class OwnerWindow : public DuiLib::CWindowWnd {
 public:
  OwnerWindow();
  ~OwnerWindow() override;
  const wchar_t* GetWindowClassName() const override { return L"CaptureTestOwner"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  std::vector<std::wstring> captured;
  bool closeOnCapture = true;
};

// Another X client showing the four-colour picture at `place` on the test's display,
// so that a capture has pixels that are not its own program's. Ready() once shown.
class PictureClient {
 public:
  explicit PictureClient(const RECT& place);
  bool Ready() const { return m_process.FirstLine().starts_with("ready"); }

 private:
  test_support::ReadyProcess m_process;
};

// Whether a colour the screen shows is the given colour under the capture's mask,
// which darkens every channel by the same share.
bool IsDimmed(unsigned long shown, std::uint32_t colour);
// Whether the capture window is shown over the desktop (not parked).
bool CaptureShown();

struct BmpFile {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, bitCount = 0;
  std::uint64_t fileSize = 0, declaredSize = 0;
  std::vector<unsigned char> bytes;
  std::uint32_t Pixel(int x, int y) const;  // 0xRRGGBB, y from the top
};
BmpFile ReadBmp(const std::wstring& path);

// Runs the calling thread's messages for a while, or until the condition holds.
template <class Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  MSG msg;
  for (;;) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    ::Sleep(5);
  }
}
inline void Pump(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

// Counts the pixels of a captured region that differ from the quadrant picture
// placed at `picture` (screen rectangle), with `region` the captured screen area.
int MismatchedPixels(const BmpFile& bmp, const RECT& region, const RECT& picture);

}  // namespace capture_test
