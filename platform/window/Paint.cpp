// Painting windows. Each top-level window keeps its picture in an image surface (the
// back buffer); child windows draw into their root's picture. Invalid areas become
// WM_PAINT on the owner thread; finished paints go to the screen through the backend.
#include <algorithm>

#include "DisplayBackend.h"
#include "GdiObjects.h"
#include "platform/gdi.h"

using namespace window_system;

namespace {

// A window counts as visible only when it and each window above it have WS_VISIBLE. A parent
// handle that is no longer found ends the walk with false. The windows mutex must stay held for
// the whole walk, because w is a bare pointer that outlives the shared_ptr it came from.
bool VisibleLocked(const Window& window) {
  for (const Window* w = &window; w;) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    auto up = FindWindowLocked(w->parent);
    w = up.get();
  }
  return false;
}

// The client area is the whole window rectangle moved to the origin, with no frame taken off:
// {10,20,110,70} gives {0,0,100,50}.
RECT ClientRectLocked(const Window& window) { return RECT{0, 0, Width(window.rect), Height(window.rect)}; }

// The offset of a window in its root's picture, and the root (window mutex held).
std::shared_ptr<Window> RootAndOffsetLocked(HWND hwnd, POINT* offset) {
  *offset = POINT{};
  auto window = FindWindowLocked(hwnd);
  // Adds up positions on the way to the root but leaves out the root's own, since its picture
  // starts at its own corner. A child at (10,20) in a panel at (5,5) gets (15,25). An unknown
  // handle yields null and a zero offset.
  while (window && window->parent) {
    offset->x += window->rect.left;
    offset->y += window->rect.top;
    auto up = FindWindowLocked(window->parent);
    if (!up) break;
    window = up;
  }
  return window;
}

// The area is in root coordinates. A root without a native window has nothing to show, so its
// picture is just kept. Takes the windows mutex itself, so callers must not hold it.
void Present(HWND root, const RECT& area) {
  auto window = GetWindowData(root);
  if (!window || !window->native || IsRectEmpty(&area)) return;
  cairo_surface_t* surface;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    if (!window->surface) return;
    // The extra reference keeps the pixels alive while the backend works outside the lock, even if
    // EnsureSurface or ReleaseSurface drops the window's own reference meanwhile.
    surface = cairo_surface_reference(window->surface);
  }
  cairo_surface_flush(surface);
  Backend().Present(window->native, surface, area);
  cairo_surface_destroy(surface);
}

}  // namespace

namespace window_system {

// Call with the windows mutex held and before creating a context: a size change replaces the
// surface, and an older context stays bound to the one it was made for. Sizes are raised to at
// least 1, so a collapsed window still has a picture to draw on.
void EnsureSurface(Window& window) {
  int width = std::max<int>(Width(window.rect), 1);
  int height = std::max<int>(Height(window.rect), 1);
  if (window.surface && cairo_image_surface_get_width(window.surface) == width &&
      cairo_image_surface_get_height(window.surface) == height)
    return;
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (window.surface) {
    // Keep what was drawn so that a resize does not flash until the next paint.
    cairo_t* cr = cairo_create(fresh);
    // Copied unscaled at the top left: growing leaves the new strip transparent, shrinking cuts
    // off the rest.
    cairo_set_source_surface(cr, window.surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(window.surface);
  }
  window.surface = fresh;
}

void ReleaseSurface(Window& window) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  if (window.surface) cairo_surface_destroy(window.surface);
  window.surface = nullptr;
}

// Collects invalid areas as one bounding rectangle: {0,0,10,10} followed by {50,50,60,60} becomes
// {0,0,60,60}. Null means the whole client area, and a rectangle entirely outside it changes
// nothing.
void InvalidateLocked(Window& window, const RECT* rect) {
  if (window.messageOnly || window.foreign) return;
  RECT client = ClientRectLocked(window);
  RECT area = client;
  if (rect) IntersectRect(&area, rect, &client);
  if (IsRectEmpty(&area)) return;
  // invalidRect has a meaning only while invalid is set; a leftover from an earlier paint must be
  // overwritten, not merged.
  if (window.invalid)
    UnionRect(&window.invalidRect, &window.invalidRect, &area);
  else
    window.invalidRect = area;
  window.invalid = true;
  WakeOwner(window);
}

// Only looks, and leaves the invalid flag set: BeginPaint or ValidateRect clears it, so a window
// whose procedure calls neither is found again. The filter matches that one window, not its
// children.
HWND FindPaintWindow(DWORD threadId, HWND filter) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  std::vector<HWND> candidates;
  for (auto& window : AllWindowsLocked()) {
    if (window->threadId != threadId || !window->invalid || window->destroying) continue;
    if (filter && filter != window->handle) continue;
    // A hidden window keeps its invalid area and becomes a candidate once it and its parents are
    // shown.
    if (!VisibleLocked(*window)) continue;
    candidates.push_back(window->handle);
  }
  // The lowest handle wins, so the order below depends on a parent having a smaller handle than
  // its children.
  if (candidates.empty()) return nullptr;
  // Parents paint before their children.
  return *std::min_element(candidates.begin(), candidates.end());
}

// Draws into the root's surface, with the origin moved to this window's corner and a clip in its
// own client coordinates. Null clip means the whole client area; an empty one lets nothing
// through.
HDC CreateWindowDc(HWND hwnd, const RECT* clip) {
  auto* dc = new DeviceContext();
  dc->kind = DcKind::Window;
  dc->window = hwnd;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto root = RootAndOffsetLocked(hwnd, &dc->origin);
    auto window = FindWindowLocked(hwnd);
    if (!root || !window) {
      delete dc;
      return nullptr;
    }
    EnsureSurface(*root);
    dc->root = root->handle;
    dc->context = cairo_create(root->surface);
    RECT client = ClientRectLocked(*window);
    RECT area = client;
    if (clip) IntersectRect(&area, clip, &client);
    // The translation must come before the rectangle, which is given in window coordinates.
    cairo_translate(dc->context, dc->origin.x, dc->origin.y);
    cairo_rectangle(dc->context, area.left, area.top, Width(area), Height(area));
    cairo_clip(dc->context);
  }
  return RegisterDc(dc);
}

// Ends the drawing and shows the result. The clip has to be read before the context is destroyed,
// and the record is freed last because Present still needs its root.
void ReleaseWindowDc(HDC handle) {
  auto* dc = FindDc(handle);
  if (!dc) return;
  DeleteDcRecord(dc);
  cairo_surface_t* target = cairo_get_target(dc->context);
  cairo_surface_flush(target);
  // Cairo drawing does not report where it drew: a DC that drew through Cairo
  // directly counts as having touched its whole clip.
  double x1, y1, x2, y2;
  cairo_clip_extents(dc->context, &x1, &y1, &x2, &y2);
  // Turns the clip into whole pixels of the root's picture, rounding the far edges up: 10.2 +
  // 0.999 is cut to 11, while 10.0 stays 10. With the origin at (30,40), a clip from 0 to 50
  // across becomes 30 to 80.
  RECT area{static_cast<LONG>(x1) + dc->origin.x, static_cast<LONG>(y1) + dc->origin.y,
            static_cast<LONG>(x2 + 0.999) + dc->origin.x,
            static_cast<LONG>(y2 + 0.999) + dc->origin.y};
  cairo_destroy(dc->context);
  Present(dc->root, area);
  delete dc;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* SnapshotScreenImage(const RECT& area) {
  if (Backend().IsReal()) return Backend().GrabScreen(area);
  // Headless: the screen is black with this process's visible windows on it.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<int>(Width(area), 1),
                                                      std::max<int>(Height(area), 1));
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto z = ZOrderLocked();
  // The order is topmost first, so it is walked backwards and upper windows cover lower ones. The
  // lock is held throughout so that no surface is replaced while it is copied.
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    auto window = FindWindowLocked(*it);
    if (!window || !window->surface || !(window->style & WS_VISIBLE)) continue;
    cairo_surface_flush(window->surface);
    cairo_set_source_surface(cr, window->surface, window->rect.left - area.left,
                             window->rect.top - area.top);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  return image;
}

}  // namespace window_system

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  RECT area;
  bool erase;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto window = FindWindowLocked(hwnd);
    if (!window) return nullptr;
    // The area is taken and cleared under one lock, so an invalidation that arrives during
    // painting marks the window anew and leads to another paint. With nothing invalid, the DC
    // clips away all drawing.
    area = window->invalid ? window->invalidRect : RECT{};
    erase = window->eraseBackground;
    window->invalid = false;
    window->eraseBackground = false;
  }
  HDC dc = CreateWindowDc(hwnd, &area);
  if (!dc) return nullptr;
  paint->hdc = dc;
  paint->rcPaint = area;
  // Sent without the mutex, because the window procedure may call functions that lock it. fErase
  // ends up true only if erasing was asked for and the procedure returned 0, leaving it to the
  // painter.
  paint->fErase = erase && !SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseWindowDc(paint->hdc);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) return FALSE;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window) return FALSE;
  InvalidateLocked(*window, rect);
  // The request sticks until BeginPaint: a later call with erase FALSE does not withdraw it.
  if (erase) window->eraseBackground = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window) return FALSE;
  // Validating part of the area keeps the rest (as its bounding rectangle).
  if (!rect || (rect->left <= window->invalidRect.left && rect->top <= window->invalidRect.top &&
                rect->right >= window->invalidRect.right &&
                rect->bottom >= window->invalidRect.bottom))
    window->invalid = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  auto window = FindWindowLocked(hwnd);
  if (!window || !window->invalid) {
    if (rect) *rect = RECT{};
    return FALSE;
  }
  if (rect) *rect = window->invalidRect;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto window = GetWindowData(hwnd);
  if (!window) return FALSE;
  bool invalid;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    // The flag is read under the lock, but WM_PAINT is sent after it is released, since the
    // handler's BeginPaint locks the same mutex.
    invalid = window->invalid && VisibleLocked(*window);
  }
  if (invalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  // Children are invalidated whole, since rect is in the coordinates of the window it was passed
  // for.
  if (flags & RDW_ALLCHILDREN)
    for (auto& child : ChildrenOf(hwnd)) RedrawWindow(child->handle, nullptr, nullptr, flags);
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL SaveWindowImage(HWND hwnd, const char* pngPath) {
  if (!pngPath) return FALSE;
  cairo_surface_t* picture = nullptr;
  POINT offset;
  int width = 0, height = 0;
  unsigned long native = 0;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto window = FindWindowLocked(hwnd);
    auto root = RootAndOffsetLocked(hwnd, &offset);
    if (!window || !root) return FALSE;
    width = std::max<int>(Width(window->rect), 1);
    height = std::max<int>(Height(window->rect), 1);
    native = root->native;
    // Without a native window the back buffer is the picture; with one, the pixels are read back
    // from the display below, outside the lock.
    if (!native) {
      EnsureSurface(*root);
      picture = cairo_surface_reference(root->surface);
    }
  }
  if (native) {
    RECT rootRect;
    GetWindowRect(RootOf(hwnd), &rootRect);
    picture = Backend().ReadNativePixels(native, Width(rootRect), Height(rootRect));
    if (!picture) return FALSE;
  }
  cairo_surface_flush(picture);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  // Shifts the root's picture so that this window's corner lands on (0,0): a child at offset
  // (15,25) draws it from (-15,-25), and the size of out cuts off the rest. The source operator
  // copies alpha as it is instead of blending.
  cairo_set_source_surface(cr, picture, -offset.x, -offset.y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(picture);
  bool ok = cairo_surface_write_to_png(out, pngPath) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok ? TRUE : FALSE;
}

BOOL SaveScreenImage(const char* pngPath) {
  if (!pngPath) return FALSE;
  cairo_surface_t* image = SnapshotScreenImage(Backend().ScreenRect());
  if (!image) return FALSE;
  bool ok = cairo_surface_write_to_png(image, pngPath) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok ? TRUE : FALSE;
}
