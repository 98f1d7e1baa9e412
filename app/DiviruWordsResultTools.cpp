// The main window's tools around the result: the + and − zoom buttons and the
// "copied" toast.
#include "DiviruWords.h"
#include "Scale.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

constexpr UINT kToastShownMs = 800;

}  // namespace

void CDiviruWords::CreateCopiedToast() {
  m_toast = new CScale;
  m_toast->Create(m_resultWnd ? m_resultWnd->GetHWND() : m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW);
  m_toast->CenterWindow();
  // The window is created ahead of time and kept hidden; OnShowCopiedToast only centres and shows
  // it.
  m_toast->ShowWindow(false, true);
}

bool CDiviruWords::CopiedToastShown() const { return m_toast && m_toast->GetHWND() && IsWindowVisible(m_toast->GetHWND()); }

LRESULT CDiviruWords::OnShowCopiedToast(WPARAM, LPARAM, bool&) {
  if (!m_toast || !m_toast->GetHWND()) return 0;
  m_toast->CenterWindow();
  // Shown without taking the focus, so typing and shortcuts stay with the window in use.
  m_toast->ShowWindow(true, false);
  // Setting a timer with the same id restarts it, so a second copy within the 800 ms gives the
  // toast its full time again.
  SetTimer(m_hWnd, TIMER_HIDE_TOAST, kToastShownMs, nullptr);
  return 0;
}

LRESULT CDiviruWords::OnTimer(WPARAM wParam, LPARAM, bool& stop) {
  if (wParam != TIMER_HIDE_TOAST) return 0;
  stop = true;
  // A window timer repeats until it is killed, and one hiding is enough.
  KillTimer(m_hWnd, TIMER_HIDE_TOAST);
  if (m_toast && m_toast->GetHWND()) {
    m_toast->CenterWindow();
    m_toast->ShowWindow(false, false);
  }
  return 0;
}

void CDiviruWords::OnZoomButton(TNotifyUI& msg) {
  if (!m_resultWnd || !m_resultWnd->GetHWND() || !IsWindowVisible(m_resultWnd->GetHWND())) return;
  const bool larger = msg.pSender->GetName() == L"btn_maxpic";
  // Sent, not posted: the result window has handled the step before GetZoomStep is read below.
  // Step 8, for example, shows as 100.
  m_resultWnd->SendMessage(WM_OCR_ZOOM_STEP, larger ? 1 : static_cast<WPARAM>(-1), 0);
  // Zoom steps 0 to 15 stand for 20% to 170%.
  ShowZoomPercent((m_resultWnd->GetZoomStep() + 2) * 10);
}
