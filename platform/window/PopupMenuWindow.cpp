// The popup menu shown on a display when no responder is installed: a small topmost
// window drawn with Cairo and Pango, run in a modal loop on the calling thread. It
// takes the pointer (a click outside cancels), follows the pointer and the arrow
// keys, and ends with the chosen command or 0.
#include <pango/pangocairo.h>

#include <algorithm>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/cairo_dc.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/input.h"

namespace window_system {

namespace {

// Measuring and painting both replace the size given here with a scaled one. They must go on using
// the same font and size, or texts will not fit the measured width.
constexpr const char* kFont = "Sans 10";

// Lives on the stack of RunPopupMenu and is reached by the window procedure through GWLP_USERDATA.
// The request is borrowed and must outlast the menu.
struct MenuState {
  const DialogRequest* request = nullptr;
  // rows[i] belongs to menuItems[i], separators included, so an index serves for both.
  std::vector<RECT> rows;  // client rectangles of the items
  // -1 for none. The pointer may also put it on a separator or a disabled item, so check
  // Selectable before acting on it.
  int hover = -1;
  bool done = false;
  int result = 0;
  double scale = 1;
  double textLeft = 24;  // where the texts start: after the pictures when an item has one
};

constexpr int kPictureSize = 16;  // an item's picture, at 96 DPI

// Accepts any index, including the -1 that RowAt and hover use for no row.
bool Selectable(const MenuState& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.rows.size())) return false;
  const auto& item = state.request->menuItems[static_cast<size_t>(index)];
  return !item.separator && item.enabled;
}

// Right and bottom edges do not belong to a rectangle, so rows that touch never both match: with
// rows 2..28 and 28..54, y = 28 hits the second. The border around the rows gives -1.
int RowAt(const MenuState& state, POINT point) {
  for (size_t i = 0; i < state.rows.size(); ++i)
    if (PtInRect(&state.rows[i], point)) return static_cast<int>(i);
  return -1;
}

// Returns early on the same row, so that pointer moves within it cause no repaint. No erase is
// asked for because Paint fills the whole background.
void SetHover(HWND hwnd, MenuState& state, int index) {
  if (index == state.hover) return;
  state.hover = index;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Only records the outcome. The loop in RunPopupMenu sees done after the message is dispatched and
// destroys the window there, so handlers can still use hwnd and state after this call.
void Finish(MenuState& state, int result) {
  state.result = result;
  state.done = true;
}

void Paint(HWND hwnd, const MenuState& state) {
  PAINTSTRUCT ps;
  cairo_t* cr = GetDcCairoContext(BeginPaint(hwnd, &ps));
  RECT client;
  GetClientRect(hwnd, &client);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
  cairo_set_line_width(cr, 1);
  // The half-pixel offset centres the one-pixel line on a pixel row instead of smearing it over
  // two.
  cairo_rectangle(cr, 0.5, 0.5, client.right - 1, client.bottom - 1);
  cairo_stroke(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_font_description_set_size(font, static_cast<int>(10 * PANGO_SCALE * state.scale));
  pango_layout_set_font_description(layout, font);
  for (size_t i = 0; i < state.rows.size(); ++i) {
    const RECT& row = state.rows[i];
    const auto& item = state.request->menuItems[i];
    if (item.separator) {
      double y = (row.top + row.bottom) / 2.0 + 0.5;
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_move_to(cr, row.left + 4, y);
      cairo_line_to(cr, row.right - 4, y);
      cairo_stroke(cr);
      continue;
    }
    if (static_cast<int>(i) == state.hover && item.enabled) {
      cairo_set_source_rgb(cr, 0.85, 0.92, 1.0);
      cairo_rectangle(cr, row.left, row.top, row.right - row.left, row.bottom - row.top);
      cairo_fill(cr);
    }
    // An item without a bitmap, or whose bitmap yields no surface, simply shows its text.
    if (cairo_surface_t* picture = item.bitmap ? GetBitmapCairoSurface(item.bitmap) : nullptr) {
      // Drawn at 16 pixels a 96-DPI unit whatever its own size: a 2x picture stays sharp at 150%.
      const double side = kPictureSize * state.scale;
      const int pictureWidth = std::max(1, cairo_image_surface_get_width(picture));
      const int pictureHeight = std::max(1, cairo_image_surface_get_height(picture));
      cairo_save(cr);
      cairo_translate(cr, row.left + 8 * state.scale, row.top + (row.bottom - row.top - side) / 2.0);
      // Fits the picture into the square: at 150% side is 24, so a 32-pixel picture is scaled by
      // 0.75. Save and restore keep this transform away from the text and the next rows.
      cairo_scale(cr, side / pictureWidth, side / pictureHeight);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint_with_alpha(cr, item.enabled ? 1.0 : 0.4);
      cairo_restore(cr);
    }
    std::string text = (item.checked ? "\u2713 " : "") + WideToUtf8(item.text);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    double grey = item.enabled ? 0.1 : 0.6;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, row.left + state.textLeft, row.top + (row.bottom - row.top - height) / 2.0);
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  EndPaint(hwnd, &ps);
}

// Steps to the next selectable row and wraps round: up from row 0 of 5 gives (0 - 1 + 5) % 5 = 4.
// At most one full round is tried, so a menu with nothing selectable keeps its hover and does not
// loop forever.
void MoveHover(HWND hwnd, MenuState& state, int step) {
  int count = static_cast<int>(state.rows.size());
  int index = state.hover;
  for (int tries = 0; tries < count; ++tries) {
    index = (index + step + count) % count;
    if (Selectable(state, index)) {
      SetHover(hwnd, state, index);
      return;
    }
  }
}

LRESULT MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the state passed to CreateWindowExW. Messages that come before this one find no state
  // and get default handling.
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* state = reinterpret_cast<MenuState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT client;
  GetClientRect(hwnd, &client);
  switch (message) {
    case WM_PAINT: Paint(hwnd, *state); return 0;
    case WM_MOUSEMOVE: SetHover(hwnd, *state, RowAt(*state, point)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // With the pointer taken, a press outside the menu arrives here too.
      if (!PtInRect(&client, point)) Finish(*state, 0);
      return 0;
    // The choice is made on release, not on press. A release outside, on a separator or on a
    // disabled item leaves the menu open, so letting go of the button that opened it does not
    // close it.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      int row = RowAt(*state, point);
      if (Selectable(*state, row)) Finish(*state, static_cast<int>(state->request->menuItems[static_cast<size_t>(row)].id));
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Finish(*state, 0);
      if (wParam == VK_DOWN) MoveHover(hwnd, *state, 1);
      if (wParam == VK_UP) MoveHover(hwnd, *state, -1);
      if (wParam == VK_RETURN && Selectable(*state, state->hover))
        Finish(*state, static_cast<int>(state->request->menuItems[static_cast<size_t>(state->hover)].id));
      return 0;
    // Activating another window cancels the menu.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) Finish(*state, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Blocks until an item is chosen or the menu is cancelled, and returns the item's id or 0. An item
// whose id is 0 cannot be told from a cancel.
int RunPopupMenu(const DialogRequest& request) {
  if (request.menuItems.empty()) return 0;
  static const bool registered = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = L"ZrPopupMenu";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  MenuState state;
  state.request = &request;
  state.scale = GetDpiForSystem() / 96.0;

  // Measure the items to size the window.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_font_description_set_size(font, static_cast<int>(10 * PANGO_SCALE * state.scale));
  pango_layout_set_font_description(layout, font);
  int widest = 0;
  for (auto& item : request.menuItems) {
    // Each item is measured with the check mark, checked or not, so the width does not depend on
    // which are checked.
    std::string text = "\u2713 " + WideToUtf8(item.text);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    widest = std::max(widest, width);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  const bool pictures = std::any_of(request.menuItems.begin(), request.menuItems.end(),
                                    [](const DialogRequest::MenuItem& item) { return item.bitmap != nullptr; });
  // At 96 DPI a picture covers 8 to 24 from the row's left edge, so texts start at 32 to leave a
  // gap.
  state.textLeft = (pictures ? 32 : 24) * state.scale;
  LONG width = static_cast<LONG>(widest + state.textLeft + 24 * state.scale);
  LONG rowHeight = static_cast<LONG>(26 * state.scale), separator = static_cast<LONG>(9 * state.scale);
  // Two pixels stay free on each side for the frame. At 100%, item, separator, item gives rows
  // 2..28, 28..37 and 37..63, and a height of 65.
  LONG y = 2;
  for (auto& item : request.menuItems) {
    LONG height = item.separator ? separator : rowHeight;
    state.rows.push_back(RECT{2, y, width - 2, y + height});
    y += height;
  }
  LONG height = y + 2;
  RECT screen;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  // Keeps the menu inside the work area: 148 wide on a screen 0..1920, a click at 1900 opens it at
  // 1772. The max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; an oversized menu starts at the left or top edge.
  LONG x = std::clamp<LONG>(request.point.x, screen.left, std::max(screen.left, screen.right - width));
  LONG top = std::clamp<LONG>(request.point.y, screen.top, std::max(screen.top, screen.bottom - height));

  HWND menu = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZrPopupMenu", L"", WS_POPUP, x, top,
                              width, height, request.owner, nullptr, nullptr, &state);
  if (!menu) return 0;
  ShowWindow(menu, SW_SHOW);
  SetCapture(menu);
  // Dispatches messages for the whole thread, so its other windows go on working. IsWindow ends
  // the loop if the menu is destroyed from elsewhere.
  while (!state.done && IsWindow(menu)) {
    MSG msg;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      // WM_QUIT was meant for an outer loop: it is posted again so that loop ends too, and the
      // menu counts as cancelled.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ReleaseCapture();
  // Copied before the window is destroyed, since a WM_ACTIVATE sent during that would make
  // MenuProc overwrite the result with 0.
  int result = state.done ? state.result : 0;
  if (IsWindow(menu)) DestroyWindow(menu);
  if (request.owner && IsWindowVisible(request.owner)) SetActiveWindow(request.owner);
  return result;
}

}  // namespace window_system
