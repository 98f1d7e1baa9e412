/*
 * Turns a scroll position and range into a thumb on a track, and turns mouse input on that track
 * back into positions. The owner's scroll position is the one being edited: clicks and drags go to
 * the owner through its SetScrollPos, and the handler leaves m_nScrollPos untouched. GetThumbRect
 * is the shared geometry, used for hit testing, dragging and painting alike, so what is drawn is
 * also what can be grabbed.
 */
#include "DuiLib/ScrollBar.h"

#include <algorithm>
#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/Container.h"
#include "DuiLib/PaintManager.h"

namespace DuiLib {

void* CScrollBarUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"ScrollBar") == 0) return this;
  return CControlUI::GetInterface(name);
}

// A shrinking range pulls the position with it: at position 150, a new range of 100 leaves 100. A
// negative range counts as 0, which means nothing to scroll.
void CScrollBarUI::SetScrollRange(int range) {
  m_nRange = std::max(0, range);
  m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nRange);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, m_nRange);
  // An unchanged position asks for no repaint.
  if (pos == m_nScrollPos) return;
  m_nScrollPos = pos;
  Invalidate();
}

int CScrollBarUI::GetThickness() const { return Scale(m_nThickness); }

RECT CScrollBarUI::GetThumbRect() const {
  RECT rc = m_rcItem;
  int length = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
  if (length <= 0) return rc;
  // The thumb's share of the track is the visible share of the content.
  int thumb = m_nRange > 0 ? std::max(Scale(16), length * length / (length + m_nRange)) : length;
  thumb = std::min(thumb, length);
  // With a track of 200 and a range of 300 the thumb is 200 * 200 / 500 = 80, and position 150
  // puts it (200 - 80) * 150 / 300 = 60 along the track. A range of 0 fills the track and avoids
  // the division.
  int offset = m_nRange > 0 ? (length - thumb) * m_nScrollPos / m_nRange : 0;
  if (m_bHorizontal) {
    rc.left += offset;
    rc.right = rc.left + thumb;
  } else {
    rc.top += offset;
    rc.bottom = rc.top + thumb;
  }
  return rc;
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  // Reads the owner's position first so that the other axis keeps its value.
  auto apply = [&](int pos) {
    if (!m_pOwner) return;
    SIZE scroll = m_pOwner->GetScrollPos();
    if (m_bHorizontal) scroll.cx = pos;
    else scroll.cy = pos;
    m_pOwner->SetScrollPos(scroll);
  };
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      RECT thumb = GetThumbRect();
      POINT pt = event.ptMouse;
      if (pt.x >= thumb.left && pt.x < thumb.right && pt.y >= thumb.top && pt.y < thumb.bottom) {
        m_bDragging = true;
        m_ptDragStart = pt;
        // The drag is measured from this position and point, so rounding does not add up from one
        // move to the next.
        m_nDragStartPos = m_nScrollPos;
        m_uButtonState |= UISTATE_CAPTURED;
      } else {
        // A click beside the thumb pages by the bar's own length, towards the click.
        int page = m_bHorizontal ? GetWidth() : GetHeight();
        bool before = m_bHorizontal ? pt.x < thumb.left : pt.y < thumb.top;
        apply(m_nScrollPos + (before ? -page : page));
      }
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if (m_bDragging) {
        RECT thumb = GetThumbRect();
        int length = m_bHorizontal ? GetWidth() : GetHeight();
        int thumbLength = m_bHorizontal ? thumb.right - thumb.left : thumb.bottom - thumb.top;
        // At least 1, since a thumb that fills the track leaves no travel to divide by. With a
        // travel of 120 and a range of 300, 40 pixels of movement scroll by 100.
        int travel = std::max(1, length - thumbLength);
        int moved = m_bHorizontal ? event.ptMouse.x - m_ptDragStart.x : event.ptMouse.y - m_ptDragStart.y;
        apply(m_nDragStartPos + moved * m_nRange / travel);
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bDragging = false;
      m_uButtonState &= ~UISTATE_CAPTURED;
      return;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_SCROLLWHEEL:
      if (m_pOwner) m_pOwner->DoEvent(event);
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  RECT visible{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
               std::min(rcPaint.right, m_rcItem.right), std::min(rcPaint.bottom, m_rcItem.bottom)};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return true;
  m_rcPaint = visible;
  CRenderEngine::DrawColor(hDC, m_rcItem, m_dwTrackColor);
  RECT thumb = GetThumbRect();
  // Narrows the thumb across its direction only; its length still shows the visible share.
  int inset = std::max(1, GetThickness() / 4);
  if (m_bHorizontal) { thumb.top += inset; thumb.bottom -= inset; }
  else { thumb.left += inset; thumb.right -= inset; }
  CRenderEngine::DrawColor(hDC, thumb, (m_uButtonState & (UISTATE_HOT | UISTATE_CAPTURED)) ? m_dwThumbHotColor : m_dwThumbColor);
  return true;
}

// Thickness is stored unscaled because GetThickness scales it at each call. A colour that does not
// parse leaves the old one and passes on to the base class.
void CScrollBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  DWORD color = 0;
  if (wcscmp(name, L"thickness") == 0) m_nThickness = ToInt(value);
  else if (wcscmp(name, L"linesize") == 0) m_nLineSize = ToInt(value);
  else if (wcscmp(name, L"trackcolor") == 0 && ParseColor(value, color)) m_dwTrackColor = color;
  else if (wcscmp(name, L"thumbcolor") == 0 && ParseColor(value, color)) m_dwThumbColor = color;
  else if (wcscmp(name, L"thumbhotcolor") == 0 && ParseColor(value, color)) m_dwThumbHotColor = color;
  else CControlUI::SetAttribute(name, value);
}

}  // namespace DuiLib
