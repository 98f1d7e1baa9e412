// Buffered painting: draw into an off-screen 32-bit buffer with alpha, reach its
// pixels, and blend it into the target DC at the end. Here the buffer's rows are
// always top-down in memory, whatever format is asked for.
#pragma once

#include "platform/gdi.h"

struct HPAINTBUFFER__;
using HPAINTBUFFER = HPAINTBUFFER__*;

enum BP_BUFFERFORMAT { BPBF_COMPATIBLEBITMAP = 0, BPBF_DIB = 1, BPBF_TOPDOWNDIB = 2, BPBF_TOPDOWNMONODIB = 3 };

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
#define BPPF_ERASE 0x0001
#define BPPF_NOCLIP 0x0002
#define BPPF_NONCLIENT 0x0004

struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};

struct BP_PAINTPARAMS {
  DWORD cbSize = sizeof(BP_PAINTPARAMS);
  DWORD dwFlags = 0;
  const RECT* prcExclude = nullptr;
  const BLENDFUNCTION* pBlendFunction = nullptr;
};

// *paintDc draws into the buffer, which covers *target of the target DC; with
// BPPF_ERASE it starts transparent (it always does here).
HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT* targetRect, BP_BUFFERFORMAT format,
                                BP_PAINTPARAMS* params, HDC* paintDc);
// With update, blends the buffer into the target (source over, with the constant
// alpha of the blend function); releases the buffer either way.
HRESULT EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget);
// The buffer's pixels (B, G, R, A bytes, premultiplied) and its row length in pixels.
HRESULT GetBufferedPaintBits(HPAINTBUFFER buffer, RGBQUAD** bits, int* rowPixels);
