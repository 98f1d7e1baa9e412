/*
 * Takes pictures of the screen, cuts a selection out of them, writes a bitmap as a BMP file and
 * finds the window under the mouse. CaptureSettledDesktopBitmap repeats CaptureDesktopBitmap until
 * PixelsOf reads two equal pictures in a row, and CropSelectionBitmap works on a snapshot, not on
 * the live screen. The bitmaps returned belong to the caller, who must free them with
 * DeleteObject; null means that none could be made.
 */
#include "CaptureBitmap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32.h"
#include "workflow/SessionTemp.h"

namespace {

// Bits per pixel of the file. The display's depth maps to the BMP depths (up to
// 1, 4, 8, else 24); an X display here is always deeper than 8 bits, and the
// platform's bitmaps are read back as 24 or 32 bits only.
constexpr WORD kFileBitCount = 24;

// At most 16 pictures with 15 waits of 30 ms between them, so about 450 ms of sleeping for a
// screen that keeps changing.
constexpr int kSettleReadings = 16;
constexpr DWORD kSettleIntervalMs = 30;

// Empty when the bitmap cannot be read in full. At 32 bits a row is exactly width * 4 bytes, with
// no padding, so two results can be compared as a whole.
std::vector<BYTE> PixelsOf(HBITMAP bitmap) {
  BITMAP info;
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
  BITMAPINFO header{};
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight) * 4);
  HDC screen = ::GetDC(nullptr);
  const int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                                DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (lines != info.bmHeight) return {};
  return pixels;
}

}  // namespace

HBITMAP CaptureDesktopBitmap(const RECT& desktop) {
  HWND desktopWindow = ::GetDesktopWindow();
  HDC screen = ::GetDC(desktopWindow);
  if (!screen) return nullptr;
  const int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HDC memory = ::CreateCompatibleDC(screen);
  if (bitmap && memory) {
    // The bitmap has to leave the memory DC before that DC is deleted, hence the old object is put
    // back afterwards. CAPTUREBLT takes in layered windows too.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    ::SelectObject(memory, old);
  }
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(desktopWindow, screen);
  return bitmap;
}

HBITMAP CaptureSettledDesktopBitmap(const RECT& desktop) {
  HBITMAP reading = CaptureDesktopBitmap(desktop);
  std::vector<BYTE> pixels = PixelsOf(reading);
  for (int round = 1; round < kSettleReadings && reading; ++round) {
    ::Sleep(kSettleIntervalMs);
    HBITMAP next = CaptureDesktopBitmap(desktop);
    std::vector<BYTE> nextPixels = PixelsOf(next);
    ::DeleteObject(reading);
    reading = next;
    // Two unreadable pictures would compare equal as empty vectors, so an empty one does not count
    // as settled. If the rounds run out, the latest picture is returned as it is.
    const bool settled = !nextPixels.empty() && nextPixels == pixels;
    pixels = std::move(nextPixels);
    if (settled) break;
  }
  return reading;
}

HBITMAP CropSelectionBitmap(HBITMAP snapshot, const RECT& selection) {
  const int width = selection.right - selection.left, height = selection.bottom - selection.top;
  if (!snapshot || width <= 0 || height <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC source = ::CreateCompatibleDC(screen);
  HDC target = ::CreateCompatibleDC(screen);
  HGDIOBJ oldSource = ::SelectObject(source, snapshot);
  // Made compatible with source, where the snapshot is selected; target still holds its default
  // monochrome bitmap, which would give a monochrome result.
  HBITMAP cropped = ::CreateCompatibleBitmap(source, width, height);
  if (cropped) {
    HGDIOBJ oldTarget = ::SelectObject(target, cropped);
    ::BitBlt(target, 0, 0, width, height, source, selection.left, selection.top, SRCCOPY | CAPTUREBLT);
    ::SelectObject(target, oldTarget);
  }
  ::SelectObject(source, oldSource);
  ::DeleteDC(target);
  ::DeleteDC(source);
  ::ReleaseDC(nullptr, screen);
  return cropped;
}

bool SaveBitmapToFile(HBITMAP bitmap, const std::wstring& path) {
  BITMAP info;
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  const WORD bitCount = kFileBitCount;
  // BMP rows are padded to 4 bytes: a width of 5 needs 120 bits, (120 + 31) / 32 is 4, so 16 bytes
  // hold 15 of pixels.
  const DWORD stride = ((bitCount * info.bmWidth + 31) / 32) * 4;
  const DWORD imageSize = stride * static_cast<DWORD>(info.bmHeight);

  BITMAPINFO header{};
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = bitCount;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<char> pixels(imageSize);
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ oldPalette = ::SelectPalette(screen, ::GetStockObject(DEFAULT_PALETTE), FALSE);
  ::RealizePalette(screen);
  const int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                                DIB_RGB_COLORS);
  if (oldPalette) ::SelectPalette(screen, oldPalette, TRUE);
  ::ReleaseDC(nullptr, screen);
  if (lines != info.bmHeight) return false;

  BITMAPFILEHEADER file;
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = imageSize + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  BITMAPINFOHEADER written;
  written.biWidth = info.bmWidth;
  written.biHeight = info.bmHeight;
  written.biPlanes = 1;
  written.biBitCount = bitCount;

  const std::string utf8 = WideToUtf8(path);
  {
    // The enclosing braces close the stream before the cleanup below removes a half-written file.
    std::ofstream out(utf8, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(&file), sizeof(file));
      out.write(reinterpret_cast<const char*>(&written), sizeof(written));
      out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
      // A write may fail only when buffered data goes out, so the stream is tested after the
      // flush.
      out.flush();
      if (out) return true;
    }
  }
  std::error_code ignored;
  std::filesystem::remove(utf8, ignored);
  return false;
}

std::wstring MakeTempImageName(const wchar_t* extension) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t stamp[32];
  std::swprintf(stamp, 32, L"%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  return CreateSessionTempFileNamed(stamp, extension);
}

bool GetWindowRectUnderCursor(RECT& found) {
  POINT cursor;
  if (!::GetCursorPos(&cursor)) return false;
  // This first step passes over disabled and transparent windows; the descent below skips just
  // invisible ones, so a disabled control inside a window can still be found.
  HWND window = ::ChildWindowFromPointEx(::GetDesktopWindow(), cursor,
                                         CWP_SKIPDISABLED | CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (!window) return false;
  // Nesting is shallow; the bound only guards against a window tree that cycles.
  for (int depth = 0; depth < 64; ++depth) {
    // ChildWindowFromPointEx wants the point in the parent's client coordinates, so it is
    // converted anew at each level. The descent ends when there is no child or the window itself
    // comes back.
    POINT client = cursor;
    ::ScreenToClient(window, &client);
    HWND child = ::ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (!child || child == window) break;
    window = child;
  }
  return ::GetWindowRect(window, &found) != FALSE;
}
