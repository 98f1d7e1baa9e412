/*
 * Draws recognised blocks over a picture and turns the mouse into messages for messageWindow.
 * ScaledBox converts a block to control-relative pixels at the current zoom, and painting and hit
 * testing both go through it, so what is drawn and what is found agree. The mouse handlers leave
 * their result in label, hoveredBox and selectedBox, and DoPaint draws from them. Block numbers
 * start at 1, indexes into blocks at 0.
 */
#include "ButtonUser.h"

#include <algorithm>
#include <string>

#include "OcrTextMessages.h"
#include "platform/win32.h"

namespace {

constexpr DWORD kBoxColour = 0xFFFF0000;
constexpr DWORD kFillColour = 0x50450000;
constexpr int kLabelFont = 9;  // the skin's 18-pixel font

// Left and top gain one extra pixel: a box from 10 to 50 in a control at 100 is drawn from 111 to
// 150.
RECT Offset(const RECT& box, const RECT& control) {
  return RECT{control.left + box.left + 1, control.top + box.top + 1, control.left + box.right,
              control.top + box.bottom};
}

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

RECT CButtonUser::ScaledBox(int index) const {
  const tagScShape& block = blocks[static_cast<size_t>(index)];
  // The service's boxes are not checked: one reaching past the picture is cut at its
  // edges, so that it is neither drawn over the panes around the picture nor found there.
  const double width = m_rcItem.right - m_rcItem.left, height = m_rcItem.bottom - m_rcItem.top;
  // Adding 0.5 before the cut to int rounds to nearest: 33 at zoom 1.5 is 49.5 and becomes 50, or
  // 40 in a control 40 wide. A control without size sets no limit, as std::clamp needs an upper
  // bound not below the lower.
  auto scale = [this](int value, double limit) {
    const double scaled = value * zoom + 0.5;
    return static_cast<int>(limit > 0 ? std::clamp(scaled, 0.0, limit) : scaled);
  };
  return RECT{scale(block.left, width), scale(block.top, height), scale(block.right, width),
              scale(block.bottom, height)};
}

void CButtonUser::SetZoom(double factor) {
  zoom = factor;
  // selectedBox holds scaled pixels, so it has to be worked out again; the range check covers a
  // list of blocks that has become shorter since the selection.
  if (selected && selectedNumber >= 1 && selectedNumber <= static_cast<int>(blocks.size()))
    selectedBox = ScaledBox(selectedNumber - 1);
  label.Empty();
  hoverFill = false;
}

// Among overlapping boxes the highest number wins without firstMatch, as when hovering, and the
// lowest with it, as on a press.
int CButtonUser::BlockAt(POINT relative, bool firstMatch) const {
  int found = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!Contains(ScaledBox(static_cast<int>(i)), relative)) continue;
    found = static_cast<int>(i) + 1;
    if (firstMatch) break;
  }
  return found;
}

void CButtonUser::Hover(POINT relative) {
  hoverFill = false;
  int number = BlockAt(relative, false);
  if (number > 0) {
    RECT box = ScaledBox(number - 1);
    labelX = box.left;
    labelY = box.top;
    label = std::to_wstring(number);
    hoverFill = true;
    hoveredBox = box;
    Invalidate();
    ::SendMessageW(messageWindow, WM_OCR_SELECT_BLOCK, static_cast<WPARAM>(number), 1);
    return;
  }
  ::SendMessageW(messageWindow, WM_OCR_SELECT_BLOCK, 0, 0);
  label.Empty();
  Invalidate();
}

void CButtonUser::DoEvent(DuiLib::TEventUI& event) {
  POINT relative{event.ptMouse.x - m_rcItem.left, event.ptMouse.y - m_rcItem.top};
  switch (event.Type) {
    case DuiLib::UIEVENT_MOUSEMOVE:
      if (dragging) {
        // The control does not move itself here: it sends its rectangle shifted by the step since
        // the last event. The pointer to this local is good just until SendMessageW returns.
        RECT moved = m_rcItem;
        int dx = event.ptMouse.x - lastDrag.x, dy = event.ptMouse.y - lastDrag.y;
        moved.left += dx;
        moved.right += dx;
        moved.top += dy;
        moved.bottom += dy;
        ::SendMessageW(messageWindow, WM_OCR_PAN, reinterpret_cast<WPARAM>(&moved), 0);
        if (m_pManager) m_pManager->SetCursorShape(32649);  // the hand
        lastDrag = event.ptMouse;
      } else {
        Hover(relative);
      }
      break;
    case DuiLib::UIEVENT_MOUSELEAVE:
      ::SendMessageW(messageWindow, WM_OCR_SELECT_BLOCK, 0, 0);
      hoverFill = false;
      label.Empty();
      Invalidate();
      break;
    case DuiLib::UIEVENT_BUTTONDOWN: {
      dragging = true;
      lastDrag = event.ptMouse;
      if (int number = BlockAt(relative, true)) {
        RECT box = ScaledBox(number - 1);
        label = std::to_wstring(number);
        labelX = box.left;
        labelY = box.top;
        selectedBox = box;
        bool again = selected && selectedNumber == number;
        selected = !again;
        selectedNumber = again ? -1 : number;
        ::SendMessageW(messageWindow, WM_OCR_HIGHLIGHT, static_cast<WPARAM>(number), again ? TRUE : FALSE);
      }
      Invalidate();
      break;
    }
    case DuiLib::UIEVENT_BUTTONUP: dragging = false; break;
    case DuiLib::UIEVENT_SETCURSOR:
      if (m_pManager && !m_pManager->IsCaptured()) m_pManager->SetCursorShape(0);
      return;
    default: break;
  }
  CButtonUI::DoEvent(event);
}

bool CButtonUser::DoPaint(HDC hDC, const RECT& rcPaint, DuiLib::CControlUI* stopControl) {
  // A corner at 0,0 counts as not placed yet. This comes first because ScaledBox takes its limits
  // from m_rcItem.
  if (m_rcItem.left == 0 && m_rcItem.top == 0) m_rcItem = homeRect;
  bool result = CButtonUI::DoPaint(hDC, rcPaint, stopControl);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const RECT box = ScaledBox(static_cast<int>(i));
    if (box.right > box.left && box.bottom > box.top)
      DuiLib::CRenderEngine::DrawRect(hDC, Offset(box, m_rcItem), 1, kBoxColour);
  }
  if (!label.IsEmpty()) {
    if (hoverFill) DuiLib::CRenderEngine::DrawColor(hDC, Offset(hoveredBox, m_rcItem), kFillColour);
    // The number stands 20 pixels above its box: labelY 50 gives 30. Near the top, as with labelY
    // 12, it is put at 10 instead.
    RECT text{m_rcItem.left + labelX + 4, m_rcItem.top + (labelY < 20 ? 10 : labelY - 20), m_rcItem.right,
              m_rcItem.bottom};
    DuiLib::CRenderEngine::DrawText(hDC, m_pManager, text, label, 0xFFFFFFFF, kLabelFont, DT_SINGLELINE);
    hoverFill = false;
  }
  if (selected) DuiLib::CRenderEngine::DrawColor(hDC, Offset(selectedBox, m_rcItem), kFillColour);
  return result;
}
