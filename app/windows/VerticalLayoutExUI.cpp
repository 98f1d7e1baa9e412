/*
 * Animates a child bar under a layout as the mouse enters and leaves. DoEvent refreshes the scaled
 * sizes, stops one of two timers and starts the other, and each tick moves the bar one step until
 * a width limit ends that timer; two flags tell which animation is running. Painting overrides
 * both by stretching the bar over the whole layout while the option is selected.
 */
#include "VerticalLayoutExUI.h"

#include <cwchar>

// At 150% this gives widths 213 and 33, a height of 4 (4.5 truncated) and a step of 18. Both sides
// move in a frame, so a tenth of the difference is covered in five frames: 33 + 5 × 36 = 213.
UnderlineMetrics UnderlineMetricsForScale(int scalePercent) {
  UnderlineMetrics metrics{142, 22, 0, CVerticalLayoutExUI::kBarHeight};
  if (scalePercent != 100) {
    metrics.fullWidth = metrics.fullWidth * scalePercent / 100;
    metrics.startWidth = metrics.startWidth * scalePercent / 100;
    metrics.barHeight = metrics.barHeight * scalePercent / 100;
  }
  metrics.step = (metrics.fullWidth - metrics.startWidth) / 10;
  return metrics;
}

// Ends the control's timers so that no tick is sent to a destroyed object.
CVerticalLayoutExUI::~CVerticalLayoutExUI() {
  if (m_pManager) m_pManager->KillTimer(this);
}

void* CVerticalLayoutExUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"VerticalLayoutEx") == 0) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

DuiLib::CControlUI* CVerticalLayoutExUI::Bar() const {
  return m_pManager ? m_pManager->FindSubControlByName(const_cast<CVerticalLayoutExUI*>(this), L"xxx") : nullptr;
}

void CVerticalLayoutExUI::UpdateMetrics() {
  m_metrics = UnderlineMetricsForScale(m_pManager ? m_pManager->GetDPIObj()->GetScale() : 100);
}

void CVerticalLayoutExUI::StartGrow() {
  DuiLib::CControlUI* bar = Bar();
  if (!bar || !m_pManager) return;
  RECT layout = GetPos();
  // Centres the start width: in a layout from 0 to 200 at 100%, the bar runs from 89 to 111.
  int left = layout.left + (layout.right - layout.left - m_metrics.startWidth) / 2;
  bar->SetVisible(true);
  bar->SetPos(RECT{left, layout.bottom - m_metrics.barHeight, left + m_metrics.startWidth, layout.bottom});
  m_growing = m_pManager->SetTimer(this, kGrowTimer, kFrameMilliseconds);
}

void CVerticalLayoutExUI::StartShrink() {
  if (!Bar() || !m_pManager) return;
  m_shrinking = m_pManager->SetTimer(this, kShrinkTimer, kFrameMilliseconds);
}

void CVerticalLayoutExUI::StopGrow() {
  if (m_growing && m_pManager) m_pManager->KillTimer(this, kGrowTimer);
  m_growing = false;
}

void CVerticalLayoutExUI::StopShrink() {
  if (m_shrinking && m_pManager) m_pManager->KillTimer(this, kShrinkTimer);
  m_shrinking = false;
}

void CVerticalLayoutExUI::GrowFrame() {
  DuiLib::CControlUI* bar = Bar();
  if (!bar || bar->GetWidth() >= m_metrics.fullWidth) return StopGrow();
  RECT rc = bar->GetPos();
  rc.left -= m_metrics.step;
  rc.right += m_metrics.step;
  bar->SetPos(rc);
}

void CVerticalLayoutExUI::ShrinkFrame() {
  DuiLib::CControlUI* bar = Bar();
  if (!bar) return StopShrink();
  // From 142 at 100%, five ticks narrow the bar to 22; the sixth hides it and ends the timer.
  if (bar->GetWidth() <= m_metrics.startWidth) {
    bar->SetVisible(false);
    return StopShrink();
  }
  RECT rc = bar->GetPos();
  rc.left += m_metrics.step;
  rc.right -= m_metrics.step;
  bar->SetPos(rc);
}

void CVerticalLayoutExUI::DoEvent(DuiLib::TEventUI& event) {
  UpdateMetrics();
  switch (event.Type) {
    case DuiLib::UIEVENT_MOUSEENTER:
      // The opposite animation stops first, or both timers would move the bar against each other.
      StopShrink();
      if (!m_growing) StartGrow();
      break;
    case DuiLib::UIEVENT_MOUSELEAVE:
      StopGrow();
      if (!m_shrinking) StartShrink();
      break;
    case DuiLib::UIEVENT_TIMER:
      // A frame queued before its animation stopped is dropped.
      if (event.wParam == kGrowTimer) {
        if (m_growing) GrowFrame();
        return;
      }
      if (event.wParam == kShrinkTimer) {
        if (m_shrinking) ShrinkFrame();
        return;
      }
      break;
    default: break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CVerticalLayoutExUI::PaintStatusImage(HDC hDC) {
  UpdateMetrics();
  auto* option = m_pManager ? static_cast<DuiLib::COptionUI*>(m_pManager->FindSubControlByClass(this, L"OptionUI"))
                            : nullptr;
  DuiLib::CControlUI* bar = Bar();
  if (option && option->IsSelected() && bar) {
    RECT full{m_rcItem.left, m_rcItem.bottom - m_metrics.barHeight, m_rcItem.right, m_rcItem.bottom};
    // The bar is moved only when its place differs, so repeated paints don't set the same position
    // again.
    const RECT& now = bar->GetPos();
    if (now.left != full.left || now.top != full.top || now.right != full.right || now.bottom != full.bottom)
      bar->SetPos(full);
    if (!bar->IsVisible()) bar->SetVisible(true);
  }
  CVerticalLayoutUI::PaintStatusImage(hDC);
}
