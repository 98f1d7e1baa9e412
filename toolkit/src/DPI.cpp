#include "DuiLib/DPI.h"

#include <algorithm>
#include <cmath>

namespace DuiLib {

void CDPI::SetDPI(int dpi) {
  if (dpi <= 0) dpi = 96;
  m_nDPI = dpi;
  m_nScale = static_cast<int>(std::lround(dpi * 100.0 / 96.0));
}

void CDPI::SetScale(int percent) {
  if (percent <= 0) percent = 100;
  m_nScale = percent;
  m_nDPI = static_cast<int>(std::lround(percent * 96.0 / 100.0));
}

int CDPI::FittingScale(int percent, SIZE size, int width, int height) {
  // Scale() truncates (never below one pixel): value * p / 100 <= limit holds for every p up to this bound.
  auto largest = [](int value, int limit) {
    return static_cast<int>(((static_cast<long long>(limit) + 1) * 100 - 1) / value);
  };
  // Below this a window is no longer legible; it is left larger than the area.
  constexpr int kSmallestScale = 50;
  int fitting = percent;
  if (size.cx > 0 && width > 0) fitting = std::min(fitting, largest(size.cx, width));
  if (size.cy > 0 && height > 0) fitting = std::min(fitting, largest(size.cy, height));
  return std::max(fitting, std::min(percent, kSmallestScale));
}

int CDPI::Scale(int value) const {
  if (m_nScale == 100 || value == 0) return value;
  const int scaled = static_cast<int>(value * static_cast<long long>(m_nScale) / 100);
  // Below 100% a one-pixel border or separator would come out 0, and a fixed size of 0
  // means "take what is left": the line would vanish or swell into a block. What the skin
  // sizes stays at least one pixel.
  if (scaled == 0) return value > 0 ? 1 : -1;
  return scaled;
}

void CDPI::Scale(RECT* rc) const {
  if (!rc) return;
  rc->left = Scale(rc->left);
  rc->top = Scale(rc->top);
  rc->right = Scale(rc->right);
  rc->bottom = Scale(rc->bottom);
}

void CDPI::Scale(SIZE* size) const {
  if (!size) return;
  size->cx = Scale(size->cx);
  size->cy = Scale(size->cy);
}

void CDPI::Scale(POINT* point) const {
  if (!point) return;
  point->x = Scale(point->x);
  point->y = Scale(point->y);
}

int CDPI::ScaleBack(int value) const {
  if (m_nScale == 100) return value;
  return static_cast<int>(value * 100LL / m_nScale);
}

int CDPI::ScaleBackUp(int value) const {
  if (m_nScale == 100 || value <= 0) return ScaleBack(value);
  return static_cast<int>((value * 100LL + m_nScale - 1) / m_nScale);
}

void CDPI::ScaleBackUp(SIZE* size) const {
  if (!size) return;
  size->cx = ScaleBackUp(size->cx);
  size->cy = ScaleBackUp(size->cy);
}

void CDPI::ScaleBack(RECT* rc) const {
  if (!rc) return;
  rc->left = ScaleBack(rc->left);
  rc->top = ScaleBack(rc->top);
  rc->right = ScaleBack(rc->right);
  rc->bottom = ScaleBack(rc->bottom);
}

void CDPI::ScaleBack(SIZE* size) const {
  if (!size) return;
  size->cx = ScaleBack(size->cx);
  size->cy = ScaleBack(size->cy);
}

}  // namespace DuiLib
