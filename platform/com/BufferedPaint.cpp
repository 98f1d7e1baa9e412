// Buffered painting into an ARGB image, blended into the target DC at the end.
#include <cairo.h>

#include <mutex>
#include <set>

#include "platform/bufferedpaint.h"
#include "platform/cairo_dc.h"

namespace {

// One paint session, whose address is the handle given out. It owns the surface, the context and
// the paint DC until EndBufferedPaint frees them; the target DC is only borrowed.
struct PaintBuffer {
  HDC target = nullptr;
  RECT area;
  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
  HDC paintDc = nullptr;
  double constantAlpha = 1.0;
};

std::mutex buffersMutex;
std::set<PaintBuffer*> buffers;

// Compares the handle as an address before anything dereferences it, so a null, unknown or already
// ended handle gives nullptr. With remove set, lookup and erase share one lock, so a handle can be
// ended only once.
PaintBuffer* TakeBuffer(HPAINTBUFFER handle, bool remove) {
  std::lock_guard<std::mutex> lock(buffersMutex);
  auto* buffer = reinterpret_cast<PaintBuffer*>(handle);
  auto found = buffers.find(buffer);
  if (found == buffers.end()) return nullptr;
  if (remove) buffers.erase(found);
  return buffer;
}

}  // namespace

HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT* targetRect, BP_BUFFERFORMAT, BP_PAINTPARAMS* params,
                                HDC* paintDc) {
  if (!targetRect || !paintDc) return nullptr;
  int width = targetRect->right - targetRect->left;
  int height = targetRect->bottom - targetRect->top;
  // Bad input fails here, before anything is allocated and with *paintDc untouched.
  if (width <= 0 || height <= 0 || !GetDcCairoContext(target)) return nullptr;
  auto* buffer = new PaintBuffer;
  buffer->target = target;
  buffer->area = *targetRect;
  // A new image surface starts fully transparent, so pixels nobody paints leave the target
  // unchanged when blended.
  buffer->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  buffer->context = cairo_create(buffer->surface);
  buffer->paintDc = CreateDcForCairo(buffer->context);
  // Scales the 0 to 255 blend value to Cairo's 0.0 to 1.0: 128 becomes about 0.502.
  if (params && params->pBlendFunction) buffer->constantAlpha = params->pBlendFunction->SourceConstantAlpha / 255.0;
  {
    std::lock_guard<std::mutex> lock(buffersMutex);
    buffers.insert(buffer);
  }
  *paintDc = buffer->paintDc;
  return reinterpret_cast<HPAINTBUFFER>(buffer);
}

HRESULT GetBufferedPaintBits(HPAINTBUFFER handle, RGBQUAD** bits, int* rowPixels) {
  PaintBuffer* buffer = TakeBuffer(handle, false);
  if (!buffer || !bits || !rowPixels) return E_INVALIDARG;
  // Pending drawing must reach the pixels before the caller touches them directly. The row length
  // is given in 4-byte pixels, not bytes.
  cairo_surface_flush(buffer->surface);
  *bits = reinterpret_cast<RGBQUAD*>(cairo_image_surface_get_data(buffer->surface));
  *rowPixels = cairo_image_surface_get_stride(buffer->surface) / 4;
  return S_OK;
}

HRESULT EndBufferedPaint(HPAINTBUFFER handle, BOOL updateTarget) {
  PaintBuffer* buffer = TakeBuffer(handle, true);
  if (!buffer) return E_INVALIDARG;
  // The caller may have changed the pixels through GetBufferedPaintBits.
  cairo_surface_mark_dirty(buffer->surface);
  cairo_t* target = GetDcCairoContext(buffer->target);
  // Without updateTarget, or when the target has no Cairo context, the picture is dropped, but the
  // buffer is still freed and S_OK returned.
  if (updateTarget && target) {
    cairo_save(target);
    cairo_set_source_surface(target, buffer->surface, buffer->area.left, buffer->area.top);
    cairo_set_operator(target, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(target, buffer->constantAlpha);
    cairo_restore(target);
    cairo_surface_flush(cairo_get_target(target));
  }
  DeleteDC(buffer->paintDc);
  cairo_destroy(buffer->context);
  cairo_surface_destroy(buffer->surface);
  delete buffer;
  return S_OK;
}
