/*
 * Gives the capture tests a known picture on the screen and checks what a capture made of it.
 * PictureClient has another process draw four coloured quadrants, OwnerWindow collects the path
 * that arrives with WM_CAPTURE_DONE, ReadBmp loads that file, and MismatchedPixels compares it
 * with the colours QuadrantColour predicts. The drawing process gets its colours from kQuadrants,
 * the table that the comparison also uses, so the two cannot drift apart. Check a BmpFile's ok
 * before reading pixels, because Pixel does no bounds checks.
 */
#include "CaptureTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CaptureMessages.h"
#include "ScrCaptureWnd.h"

namespace capture_test {

// The middle belongs to the right and lower halves: at width 400, x = 199 is left and x = 200 is
// right. Index 0 is top left, 1 top right, 2 bottom left, 3 bottom right.
std::uint32_t QuadrantColour(int x, int y, int width, int height) {
  return kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

namespace {

// The system interpreter: python3-gi belongs to it, not to any other python on the PATH.
std::vector<std::string> PictureClientCommand(const RECT& place) {
  std::vector<std::string> argv{"/usr/bin/python3", ZROCR_TEST_FIXTURES "/quadrant_window.py",
                                std::to_string(place.left), std::to_string(place.top),
                                std::to_string(place.right - place.left), std::to_string(place.bottom - place.top)};
  // Six hex digits and the terminator fit in the buffer.
  char colour[8];
  for (std::uint32_t rgb : kQuadrants) {
    std::snprintf(colour, sizeof(colour), "%06X", rgb);
    argv.push_back(colour);
  }
  return argv;
}

}  // namespace

bool IsDimmed(unsigned long shown, std::uint32_t colour) {
  for (int shift : {0, 8, 16}) {
    const int original = static_cast<int>((colour >> shift) & 0xFF);
    // 0xE0 (224) becomes 224 * 176 / 255 = 154, and the tolerance of 4 absorbs rounding. The
    // undimmed 224 is 70 away and fails.
    const int dimmed = original * (255 - 0x4F) / 255;
    if (std::abs(static_cast<int>((shown >> shift) & 0xFF) - dimmed) > 4) return false;
  }
  return true;
}

bool CaptureShown() {
  HWND capture = GetScrCaptureWnd()->GetHWND();
  RECT rc{};
  // A parked capture keeps its handle but shrinks to zero width, so the handle alone does not
  // tell.
  return capture && ::IsWindowVisible(capture) && ::GetWindowRect(capture, &rc) && rc.right - rc.left > 100;
}

PictureClient::PictureClient(const RECT& place) : m_process(PictureClientCommand(place)) {}

OwnerWindow::OwnerWindow() { Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 10, 10); }

OwnerWindow::~OwnerWindow() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT OwnerWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CAPTURE_DONE) {
    captured.push_back(reinterpret_cast<const wchar_t*>(lParam));
    ::ShowWindow(m_hWnd, SW_SHOW);
    // Posted, not sent, so the close is handled after this handler has returned.
    if (closeOnCapture) ::PostMessageW(GetScrCaptureWnd()->GetHWND(), WM_CLOSE, 0, 0);
    return 0;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

namespace {
std::uint32_t Read32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
}  // namespace

BmpFile ReadBmp(const std::wstring& path) {
  BmpFile bmp;
  std::ifstream in(WideToUtf8(path), std::ios::binary);
  bmp.bytes.assign(std::istreambuf_iterator<char>(in), {});
  bmp.fileSize = bmp.bytes.size();
  // A file that could not be opened leaves no bytes and ends here too.
  if (bmp.bytes.size() < 54 || bmp.bytes[0] != 'B' || bmp.bytes[1] != 'M') {
    bmp.error = "not a BMP file";
    return bmp;
  }
  const unsigned char* p = bmp.bytes.data();
  bmp.declaredSize = Read32(p + 2);
  bmp.width = static_cast<int>(Read32(p + 18));
  bmp.height = static_cast<int>(Read32(p + 22));
  bmp.bitCount = p[28] | p[29] << 8;
  bmp.ok = Read32(p + 10) == 54 && Read32(p + 14) == 40 && bmp.bitCount == 24;
  if (!bmp.ok) bmp.error = "unexpected header";
  return bmp;
}

std::uint32_t BmpFile::Pixel(int x, int y) const {
  // Rows are padded to four bytes: 201 pixels take 603 bytes, stored as 604.
  const std::size_t stride = ((24 * static_cast<std::size_t>(width) + 31) / 32) * 4;
  const unsigned char* row = bytes.data() + 54 + stride * static_cast<std::size_t>(height - 1 - y);
  const unsigned char* pixel = row + 3 * x;
  return std::uint32_t(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
}

int MismatchedPixels(const BmpFile& bmp, const RECT& region, const RECT& picture) {
  int mismatched = 0;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      const POINT screen{region.left + x, region.top + y};
      const bool inside = screen.x >= picture.left && screen.x < picture.right && screen.y >= picture.top &&
                          screen.y < picture.bottom;
      const std::uint32_t expected =
          inside ? QuadrantColour(screen.x - picture.left, screen.y - picture.top, picture.right - picture.left,
                                  picture.bottom - picture.top)
                 : 0x000000;
      if (bmp.Pixel(x, y) != expected) ++mismatched;
    }
  return mismatched;
}

}  // namespace capture_test
