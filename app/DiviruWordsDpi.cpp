// The main window's share of the DPI rule, and the distances it lays out in
// 96-DPI units: the result window's place below the caption and the room the
// picture page leaves beside the result rows.
#include "DiviruWords.h"
#include "DuiLib/DpiChange.h"

using namespace DuiLib;

LRESULT CDiviruWords::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
  if (!FollowDpiChange(m_pm, m_hWnd, wParam, lParam, m_dpiChange)) return 0;
  // The result window lies over the main window: it takes the main window's new
  // scale and is placed again by its new size.
  if (m_resultWnd && m_resultWnd->GetHWND()) m_resultWnd->FollowScale(m_pm.GetDPIObj()->GetScale());
  UpdateResultWindow();
  return 0;
}

int CDiviruWords::ScaledDistance(int distance) {
  CDPI* dpi = m_pm.GetDPIObj();
  return dpi ? dpi->Scale(distance) : distance;
}

int CDiviruWords::UnscaledDistance(int pixels) {
  CDPI* dpi = m_pm.GetDPIObj();
  return dpi ? dpi->ScaleBack(pixels) : pixels;
}
