/*
 * Loads the menu item's icon and converts it into a 32-bit bitmap whose alpha channel a menu can
 * blend. IconToMenuBitmap paints the icon into a buffer over a new DIB section; FixBufferAlpha
 * then looks for alpha in that buffer and, when there is none, has ApplyMaskAlpha derive it from
 * the icon's mask. The correction has to happen while the buffer is open, since closing it copies
 * the pixels into the section.
 */
#include "MenuIcon.h"

#include <vector>

#include "CShellExt.h"
#include "ShellExtModule.h"
#include "platform/resource.h"

HRESULT CShellExt::LoadMenuIcon(int width, int height, HICON* icon) {
  *icon = nullptr;
  if (hasCustomIcon_)
    *icon = static_cast<HICON>(LoadImageW(nullptr, customIcon_.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
  // Also reached when the custom icon fails to load, so a bad setting still shows the built-in
  // one.
  if (!*icon)
    *icon = static_cast<HICON>(LoadImageW(ShellExtModuleHandle(), MAKEINTRESOURCEW(kBuiltInIconId), IMAGE_ICON,
                                          width, height, LR_DEFAULTCOLOR));
  return *icon ? S_OK : E_OUTOFMEMORY;
}

HRESULT IconToMenuBitmap(HICON icon, int width, int height, HBITMAP* bitmap) {
  *bitmap = nullptr;
  HRESULT result = E_OUTOFMEMORY;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc) {
    BITMAPINFO info = {};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section) {
      HGDIOBJ previous = SelectObject(dc, section);
      RECT area{0, 0, width, height};
      BLENDFUNCTION blend;
      blend.BlendOp = AC_SRC_OVER;
      blend.SourceConstantAlpha = 255;
      blend.AlphaFormat = AC_SRC_ALPHA;
      BP_PAINTPARAMS params;
      // Erasing starts the buffer at zero alpha, which FixBufferAlpha relies on to tell whether
      // the icon brought its own.
      params.dwFlags = BPPF_ERASE;
      params.pBlendFunction = &blend;
      HDC paintDc = nullptr;
      HPAINTBUFFER buffer = BeginBufferedPaint(dc, &area, BPBF_DIB, &params, &paintDc);
      if (buffer) {
        result = DrawIconEx(paintDc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) ? S_OK : E_FAIL;
        if (SUCCEEDED(result)) result = FixBufferAlpha(buffer, icon, width, height);
        EndBufferedPaint(buffer, TRUE);
      }
      // GDI cannot delete a bitmap still selected into a DC, so the section comes out before it is
      // handed over or deleted.
      SelectObject(dc, previous);
      if (SUCCEEDED(result))
        *bitmap = section;
      else
        DeleteObject(section);
    }
    DeleteDC(dc);
  }
  DestroyIcon(icon);
  return result;
}

HRESULT FixBufferAlpha(HPAINTBUFFER buffer, HICON icon, int width, int height) {
  RGBQUAD* pixels = nullptr;
  int rowPixels = 0;
  HRESULT result = GetBufferedPaintBits(buffer, &pixels, &rowPixels);
  if (FAILED(result)) return result;
  // One pixel with alpha shows that the icon has its own channel, and the mask must then not
  // flatten it.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * rowPixels + x].rgbReserved != 0) return S_OK;
  ICONINFO parts;
  if (!GetIconInfo(icon, &parts)) return S_OK;
  if (parts.hbmMask) result = ApplyMaskAlpha(pixels, rowPixels, parts.hbmMask, width, height);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  return result;
}

HRESULT ApplyMaskAlpha(RGBQUAD* pixels, int rowPixels, HBITMAP mask, int width, int height) {
  // The paint buffer's rows run top-down, so the mask is read top-down as well.
  BITMAPINFO info = {};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> maskPixels(static_cast<size_t>(width) * height);
  HDC dc = CreateCompatibleDC(nullptr);
  int rows = GetDIBits(dc, mask, 0, static_cast<UINT>(height), maskPixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (rows != height) return E_UNEXPECTED;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Mask rows are width pixels apart, buffer rows rowPixels: with 16 and 20, x 3 on row 2 is
      // index 35 here and 43 in the buffer.
      const RGBQUAD& maskPixel = maskPixels[static_cast<size_t>(y) * width + x];
      RGBQUAD& pixel = pixels[y * rowPixels + x];
      if (maskPixel.rgbRed || maskPixel.rgbGreen || maskPixel.rgbBlue)
        pixel = RGBQUAD{};
      else
        pixel.rgbReserved = 0xFF;
    }
  }
  return S_OK;
}
