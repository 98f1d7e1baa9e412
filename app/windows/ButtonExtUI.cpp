#include "ButtonExtUI.h"

#include <cwchar>

CButtonExtUI::CButtonExtUI() = default;

CButtonExtUI::~CButtonExtUI() {
  if (m_pManager) m_pManager->KillTimer(this);
}

void* CButtonExtUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"ButtonExtUI") == 0) return this;
  return CButtonUI::GetInterface(name);
}

void CButtonExtUI::StopRaise() {
  if (!m_raising) return;
  if (m_pManager) m_pManager->KillTimer(this, kRaiseTimer);
  m_raising = false;
}

void CButtonExtUI::StopLower() {
  if (!m_lowering) return;
  if (m_pManager) m_pManager->KillTimer(this, kLowerTimer);
  m_lowering = false;
  // A sinking that is cut short ends where it would have ended.
  StandUp(0);
}

void CButtonExtUI::SetPos(RECT rc, bool needInvalidate) {
  m_resting = rc;
  rc.top -= m_risen;
  rc.bottom -= m_risen;
  CButtonUI::SetPos(rc, needInvalidate);
}

void CButtonExtUI::StandUp(int risen) {
  m_risen = risen;
  SetPos(m_resting);
}

void CButtonExtUI::RaiseFrame() {
  // Once up, the button stays there until the mouse leaves.
  if (m_risen < kRise) StandUp(m_risen + 1);
  else StopRaise();
}

void CButtonExtUI::LowerFrame() {
  if (m_risen > 0) {
    StandUp(m_risen - 1);
    return;
  }
  StopLower();
}

void CButtonExtUI::DoEvent(DuiLib::TEventUI& event) {
  switch (event.Type) {
    case DuiLib::UIEVENT_MOUSEENTER:
      StopLower();
      if (!m_raising && m_pManager) m_raising = m_pManager->SetTimer(this, kRaiseTimer, kFrameMilliseconds);
      break;
    case DuiLib::UIEVENT_MOUSELEAVE:
      StopRaise();
      // A button at rest (a leave without an enter) has nothing to sink.
      if (m_risen > 0 && !m_lowering && m_pManager) m_lowering = m_pManager->SetTimer(this, kLowerTimer, kFrameMilliseconds);
      break;
    case DuiLib::UIEVENT_TIMER:
      // Our own frames are no business of the window's "timer" notification; a frame
      // that was queued before its animation stopped is dropped.
      if (event.wParam == kRaiseTimer) {
        if (m_raising) RaiseFrame();
        return;
      }
      if (event.wParam == kLowerTimer) {
        if (m_lowering) LowerFrame();
        return;
      }
      break;
    default: break;
  }
  CButtonUI::DoEvent(event);
}
