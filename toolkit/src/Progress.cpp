/*
 * Draws a bar filled in proportion to a value between a minimum and a maximum, and builds a
 * draggable slider on top of it. CProgressUI keeps the value inside the range and turns it into
 * the filled rectangle. CSliderUI shares that value and the fill, and adds two opposite mappings:
 * GetThumbRect from value to place, and ValueAt from pointer to value. Mouse events run through
 * DoEvent into ValueAt and then SetValue, which sends no notification itself; the slider's own
 * code does that.
 */
#include "DuiLib/Progress.h"

#include <algorithm>
#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "platform/win32.h"

namespace DuiLib {

void* CProgressUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Progress") == 0) return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
  m_nMin = value;
  // Raising the minimum lifts a value that is now too low; the maximum is not touched.
  m_nValue = std::max(m_nValue, m_nMin);
  Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
  m_nMax = value;
  // If the maximum lies below the minimum, the minimum acts as the upper limit: with a minimum of
  // 10 and a maximum of 5, the value ends at no more than 10.
  m_nValue = std::min(m_nValue, std::max(m_nMin, m_nMax));
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  // std::clamp needs a lower bound that is not above the upper one, hence the inner std::max.
  value = std::clamp(value, m_nMin, std::max(m_nMin, m_nMax));
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
}

// Attributes take effect one by one, so their order matters: a value given before its max is cut
// to the maximum in force at that moment.
void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"min") SetMinValue(ToInt(value));
  else if (n == L"max") SetMaxValue(ToInt(value));
  else if (n == L"value") SetValue(ToInt(value));
  else if (n == L"foreimage") SetForeImage(value);
  else if (n == L"hor") SetHorizontal(IsTrue(value));
  else if (n == L"forecolor") {
    DWORD color = 0;
    if (ParseColor(value, color)) m_dwForeColor = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  } else CLabelUI::SetAttribute(name, value);
}

RECT CProgressUI::FilledRect() const {
  RECT rc = m_rcItem;
  int range = m_nMax - m_nMin;
  // An empty or reversed range gives a rectangle of no width, which also avoids dividing by zero.
  if (range <= 0) return RECT{rc.left, rc.top, rc.left, rc.bottom};
  // The wide type keeps the products below from overflowing on large ranges.
  long long done = m_nValue - m_nMin;
  // For a width of 200, a range of 0 to 50 and a value of 20, the fill is 200 * 20 / 50 = 80 wide.
  // A vertical bar fills from the bottom up.
  if (m_bHorizontal) rc.right = rc.left + static_cast<LONG>((rc.right - rc.left) * done / range);
  else rc.top = rc.bottom - static_cast<LONG>((rc.bottom - rc.top) * done / range);
  return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC) {
  RECT filled = FilledRect();
  if (filled.right <= filled.left || filled.bottom <= filled.top) return;
  if (m_sForeImage.IsEmpty()) {
    RECT clip{std::max(filled.left, m_rcPaint.left), std::max(filled.top, m_rcPaint.top),
              std::min(filled.right, m_rcPaint.right), std::min(filled.bottom, m_rcPaint.bottom)};
    // The plain colour is cut to the area being painted; for an image, m_rcPaint is handed to
    // DrawImage instead.
    if (clip.left < clip.right && clip.top < clip.bottom) CRenderEngine::DrawColor(hDC, clip, m_dwForeColor);
    return;
  }
  // The fore image fills the done part of the bar.
  TDrawInfo info;
  info.Parse(m_sForeImage);
  CRenderEngine::DrawImage(hDC, m_pManager, filled, m_rcPaint, info);
}

// ------------------------------------------------------------------ slider

CSliderUI::CSliderUI() { m_nCursor = 32649; }

void* CSliderUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Slider") == 0) return this;
  return CProgressUI::GetInterface(name);
}

// The result has no UIFLAG_TABSTOP, so the Tab key passes the slider by.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

RECT CSliderUI::GetThumbRect() const {
  SIZE thumb{Scale(m_szThumb.cx), Scale(m_szThumb.cy)};
  // At least 1, so an empty range does not divide by zero.
  int range = std::max(1, m_nMax - m_nMin);
  if (m_bHorizontal) {
    // The thumb moves over the length of the bar less its own. With a width of 210, a thumb of 10
    // and a value of 25 in 0 to 100, it starts 200 * 25 / 100 = 50 from the left.
    int travel = (m_rcItem.right - m_rcItem.left) - thumb.cx;
    int left = m_rcItem.left + static_cast<int>(static_cast<long long>(travel) * (m_nValue - m_nMin) / range);
    int top = (m_rcItem.top + m_rcItem.bottom - thumb.cy) / 2;
    return RECT{left, top, left + thumb.cx, top + thumb.cy};
  }
  int travel = (m_rcItem.bottom - m_rcItem.top) - thumb.cy;
  // The minimum is at the bottom, so a larger value moves the thumb up.
  int top = m_rcItem.bottom - thumb.cy - static_cast<int>(static_cast<long long>(travel) * (m_nValue - m_nMin) / range);
  int left = (m_rcItem.left + m_rcItem.right - thumb.cx) / 2;
  return RECT{left, top, left + thumb.cx, top + thumb.cy};
}

int CSliderUI::ValueAt(POINT pt) const {
  SIZE thumb{Scale(m_szThumb.cx), Scale(m_szThumb.cy)};
  int range = m_nMax - m_nMin;
  double share;
  if (m_bHorizontal) {
    int travel = std::max(1, static_cast<int>((m_rcItem.right - m_rcItem.left) - thumb.cx));
    // Half the thumb is taken off so that the pointer stands for its centre. With a width of 210,
    // a thumb of 10, a range of 0 to 100, a step of 5 and the pointer 52 from the left, share is
    // 47 / 200 = 0.235, which is 4.7 steps, rounded to 5, giving 25.
    share = static_cast<double>(pt.x - m_rcItem.left - thumb.cx / 2) / travel;
  } else {
    int travel = std::max(1, static_cast<int>((m_rcItem.bottom - m_rcItem.top) - thumb.cy));
    share = static_cast<double>(m_rcItem.bottom - pt.y - thumb.cy / 2) / travel;
  }
  // A drag can go on beyond the bar, where the value stays at the nearer end.
  share = std::clamp(share, 0.0, 1.0);
  // The value snaps to the nearest step from the minimum.
  int steps = static_cast<int>(share * range / m_nStep + 0.5);
  // Rounding can pass the maximum: a range of 0 to 10 with a step of 4 gives 3 steps at the far
  // end, so 12 is cut to 10.
  return std::clamp(m_nMin + steps * m_nStep, m_nMin, std::max(m_nMin, m_nMax));
}

void CSliderUI::ChangeTo(int value) {
  int old = m_nValue;
  SetValue(value);
  // Compared after SetValue has clamped, so turning the wheel at the end of the range sends
  // nothing.
  if (m_nValue != old) SendNotify(DUI_MSGTYPE_VALUECHANGED);
}

void CSliderUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    // With the mouse disabled, the parent handles the event as if the slider were not there.
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
      if (m_bSendMove) ChangeTo(ValueAt(event.ptMouse));
      else SetValue(ValueAt(event.ptMouse));
      return;
    case UIEVENT_MOUSEMOVE:
      // The captured flag is set on press and cleared on release, so moves without a drag change
      // nothing.
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (m_bSendMove) ChangeTo(ValueAt(event.ptMouse));
        else SetValue(ValueAt(event.ptMouse));
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        int value = ValueAt(event.ptMouse);
        SetValue(value);
        // Without sendmove the one notification comes on release, for the whole drag.
        if (!m_bSendMove) SendNotify(DUI_MSGTYPE_VALUECHANGED);
        // SetValue does not repaint when the value is unchanged, yet the thumb must lose its
        // pushed look.
        Invalidate();
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      // The manager puts the scroll code in the low word of wParam. ChangeTo keeps the new value
      // in range.
      if (IsEnabled()) ChangeTo(m_nValue + (LOWORD(event.wParam) == SB_LINEUP ? m_nStep : -m_nStep));
      return;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"step") SetChangeStep(ToInt(value));
  else if (n == L"thumbsize") {
    SIZE size{0, 0};
    // Both numbers must be read, or the old size stays. Spaces around the comma are accepted.
    if (swscanf(value, L"%d ,%d", &size.cx, &size.cy) == 2) SetThumbSize(size);
    else ReportAttributeProblem(L"bad value \"" + std::wstring(value) + L"\" for attribute \"thumbsize\"");
  } else if (n == L"thumbimage") m_sThumbImage = value;
  else if (n == L"thumbhotimage") m_sThumbHotImage = value;
  else if (n == L"thumbpushedimage") m_sThumbPushedImage = value;
  else if (n == L"sendmove") SetCanSendMove(IsTrue(value));
  else if (n == L"thumbcolor") {
    DWORD color = 0;
    if (ParseColor(value, color)) m_dwThumbColor = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  } else CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(HDC hDC) {
  // The fill comes first, so the thumb lies on top of it.
  CProgressUI::PaintStatusImage(hDC);
  RECT thumb = GetThumbRect();
  const CDuiString* image = &m_sThumbImage;
  // Pushed wins over hot. A state without its own image falls back to the normal one, and if that
  // is empty too, the thumb is a plain coloured box.
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sThumbPushedImage.IsEmpty()) image = &m_sThumbPushedImage;
  else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.IsEmpty()) image = &m_sThumbHotImage;
  if (image->IsEmpty()) {
    CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
    return;
  }
  TDrawInfo info;
  info.Parse(*image);
  CRenderEngine::DrawImage(hDC, m_pManager, thumb, m_rcPaint, info);
}

}  // namespace DuiLib
