// Scaling between 96-DPI layout units and the pixels of a window's display.
#pragma once

#include "platform/wintypes.h"

namespace DuiLib {

class CDPI {
 public:
  // The DPI of the main display (96 when the display does not say).
  static int GetMainMonitorDPI();

  int GetDPI() const { return m_nDPI; }
  // Percent: 96 DPI is 100, 144 DPI is 150.
  int GetScale() const { return m_nScale; }
  void SetDPI(int dpi);
  // Sets the scale in percent directly.
  void SetScale(int percent);

  // The largest scale in percent, at most `percent`, at which a size given in
  // 96-DPI units fits an area of width x height pixels (a zero side has no limit).
  static int FittingScale(int percent, SIZE size, int width, int height);

  // Layout units to pixels, rounded down; a non-zero length stays at least one pixel.
  int Scale(int value) const;
  void Scale(RECT* rc) const;
  void Scale(SIZE* size) const;
  void Scale(POINT* point) const;
  int ScaleBack(int value) const;
  // Pixels back to layout units, rounded up: a measured length that the toolkit scales
  // again covers at least what was measured.
  int ScaleBackUp(int value) const;
  void ScaleBackUp(SIZE* size) const;
  void ScaleBack(RECT* rc) const;
  void ScaleBack(SIZE* size) const;

 private:
  int m_nDPI = 96;
  int m_nScale = 100;
};

}  // namespace DuiLib
