/*
 * Holds child controls, owns them unless told otherwise, and gives them their places. The plain
 * container stacks its children over one area, the line layouts set them in a column or row, and
 * the tab layout shows one page at a time. Changes to the children or the spacing ask for an
 * update, and SetPos then does the placing. Layout, painting and hit testing share GetClientRect,
 * which takes off the inset and the visible scroll bars, so bar visibility must be settled before
 * the final placing. Scrolling moves a bar's position and runs SetPos again on the same rectangle
 * with the new offset.
 */
#include "DuiLib/Container.h"

#include <algorithm>
#include <cwchar>
#include <functional>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "DuiLib/Render.h"
#include "DuiLib/ScrollBar.h"
#include "LayoutState.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // The children go first. The scroll bars are not in m_items, so RemoveAll does not reach them
  // and they need their own deletes.
  RemoveAll();
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
}

void* CContainerUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Container") == 0 || wcscasecmp(name, L"IContainer") == 0) return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  // An index of -1, as GetItemIndex returns for an unknown control, gives nullptr too, so the two
  // calls can be chained.
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto found = std::find(m_items.begin(), m_items.end(), control);
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

// The index is the place the control has after the move, since it is taken out before it is put
// back. Moving A to 2 in A, B, C gives B, C, A.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int current = GetItemIndex(control);
  if (current < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + current);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // An index equal to the number of children is allowed and appends.
  if (!control || index < 0 || index > static_cast<int>(m_items.size())) return false;
  // The child gets its parent either way. Without a manager it receives a null one for now, and
  // SetManager passes the real one down later.
  if (m_pManager) m_pManager->InitControls(control, this);
  else control->SetManager(nullptr, this, false);
  // The container's own visibility goes into the child's separate internal flag, so the child's
  // own visible setting is not overwritten.
  control->SetInternVisible(IsVisible());
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  // The control leaves the list before it is disposed of, so the container no longer refers to it
  // during cleanup.
  m_items.erase(m_items.begin() + index);
  NeedUpdate();
  // Here the control stays alive and the container forgets it; from now on someone else has to
  // delete it.
  if (doNotDestroy || !m_bAutoDestroy) return true;
  // With a manager the control is handed over instead of being deleted on the spot, which matters
  // when it is removed from within one of its own events.
  if (m_pManager) m_pManager->AddDelayedCleanup(control);
  else delete control;
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  // Swapping empties m_items before any child is destroyed, so code reached from a child's
  // destructor finds an empty container, not a list of half-deleted controls.
  items.swap(m_items);
  if (m_bAutoDestroy)
    for (auto* control : items) {
      if (m_pManager) m_pManager->AddDelayedCleanup(control);
      else delete control;
    }
  NeedUpdate();
}

// The field holds the unscaled inset and the getter returns the scaled one; at a scale of 150 % an
// inset of 10 reads as 15. Passing the getter's result back to SetInset would scale it twice. The
// child padding works the same way.
RECT CContainerUI::GetInset() const { return Scale(m_rcInset); }
void CContainerUI::SetInset(RECT inset) { m_rcInset = inset; NeedUpdate(); }
int CContainerUI::GetChildPadding() const { return Scale(m_iChildPadding); }
void CContainerUI::SetChildPadding(int padding) { m_iChildPadding = padding; NeedUpdate(); }

void CContainerUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  // Children get the resulting IsVisible(), not the argument, because the two can differ.
  for (auto* control : m_items) control->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (auto* control : m_items) control->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
}

// Children and bars get this container as their parent; the parent argument is meant for the
// container alone. The bars need their own calls because they are not in m_items.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (auto* control : m_items) control->SetManager(manager, this, init);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(manager, this, init);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// Walks the subtree and returns the first control that a call yields. A container that fails the
// visible, enabled or hit test hides its whole subtree from the search. With UIFIND_HITTEST, data
// must point to a POINT.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (flags & UIFIND_HITTEST) {
    auto* pt = static_cast<POINT*>(data);
    if (!pt || pt->x < m_rcItem.left || pt->x >= m_rcItem.right || pt->y < m_rcItem.top || pt->y >= m_rcItem.bottom)
      return nullptr;
    // When the children are closed to the mouse, the container answers for its whole area, scroll
    // bars included.
    if (!m_bMouseChildEnabled) return CControlUI::FindControl(proc, data, flags);
  }
  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) return found;
  }
  // Bars are asked before the children, matching DoPaint, which draws them on top.
  for (auto* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar)
      if (CControlUI* found = bar->FindControl(proc, data, flags)) return found;
  if (flags & UIFIND_HITTEST) {
    // The last child lies on top: float children paint after their siblings.
    auto* pt = static_cast<POINT*>(data);
    // Children that do not float can be hit only inside the client area, just as they are painted
    // only there. A part scrolled out under the inset or a bar therefore takes no clicks.
    RECT client = GetClientRect(m_rcItem);
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      CControlUI* child = *it;
      if (!child->IsFloat() && (pt->x < client.left || pt->x >= client.right || pt->y < client.top || pt->y >= client.bottom))
        continue;
      if (CControlUI* found = child->FindControl(proc, data, flags)) return found;
    }
  } else {
    for (auto* child : m_items)
      if (CControlUI* found = child->FindControl(proc, data, flags)) return found;
  }
  // Without UIFIND_ME_FIRST the container is the last resort, so a hit test finds the innermost
  // control and falls back to the container on bare ground.
  if (!(flags & UIFIND_ME_FIRST)) return CControlUI::FindControl(proc, data, flags);
  return nullptr;
}

CControlUI* CContainerUI::FindSubControl(const wchar_t* name) {
  return m_pManager ? m_pManager->FindSubControlByName(this, name) : nullptr;
}

RECT CContainerUI::GetClientRect(RECT rc) const {
  RECT inset = GetInset();
  rc.left += inset.left;
  rc.top += inset.top;
  rc.right -= inset.right;
  rc.bottom -= inset.bottom;
  // A bar takes room only while visible, so the result changes as soon as one is shown or hidden.
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) rc.right -= m_pVerticalScrollBar->GetThickness();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    rc.bottom -= m_pHorizontalScrollBar->GetThickness();
  // Oversized insets give an empty rectangle, never a negative one. For 0 to 100 with insets of 60
  // on both sides, left is 60 and right would be 40, so right becomes 60.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

void CContainerUI::SetFloatPos(int index) {
  // The container's own children, also in a list, whose GetItemAt answers for its rows.
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  CControlUI* child = m_items[static_cast<size_t>(index)];
  if (!child || !child->IsVisible() || !child->IsFloat()) return;
  RECT pos;
  int width = 0, height = 0;
  // A position already in pixels is used as it is; otherwise the float position is scaled here. In
  // that case a positive fixed width or height replaces the rectangle's own.
  if (child->GetFloatPixels(pos)) {
    width = pos.right - pos.left;
    height = pos.bottom - pos.top;
  } else {
    pos = child->GetFloatPos();
    if (m_pManager) m_pManager->GetDPIObj()->Scale(&pos);
    width = child->GetFixedWidth();
    height = child->GetFixedHeight();
    if (width <= 0) width = pos.right - pos.left;
    if (height <= 0) height = pos.bottom - pos.top;
  }
  // The offset counts from the container's outer corner, without inset or scroll position, so
  // float children stay put while the others scroll. A container at (100, 50) with pixel position
  // 10, 20, 60, 40 gives 110, 70, 160, 90.
  RECT rc{m_rcItem.left + pos.left, m_rcItem.top + pos.top, m_rcItem.left + pos.left + width,
          m_rcItem.top + pos.top + height};
  LayoutState::Scope scope;
  child->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  // This comes first because SetFloatPos below places children relative to m_rcItem.
  CControlUI::SetPos(rc, needInvalidate);
  if (m_items.empty()) return;
  // The plain container stacks every child over its whole client area.
  LayoutState::Scope scope;
  RECT client = GetClientRect(rc);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    CControlUI* child = m_items[static_cast<size_t>(i)];
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT padding = child->GetPadding();
    RECT place{client.left + padding.left, client.top + padding.top, client.right - padding.right,
               client.bottom - padding.bottom};
    SIZE size = child->EstimateSize(SIZE{place.right - place.left, place.bottom - place.top});
    // A size of zero means "fill the place", and a larger one is cut to it. In a place 200 wide,
    // sizes of 0, 80 and 300 give widths of 200, 80 and 200.
    if (size.cx > 0) place.right = std::min(place.right, place.left + size.cx);
    if (size.cy > 0) place.bottom = std::min(place.bottom, place.top + size.cy);
    child->SetPos(place, false);
  }
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CControlUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_SCROLLWHEEL) {
    // A usable vertical bar has first claim on the wheel; the horizontal bar gets it only when
    // there is none. Either way the event ends here, even at the end of the range, and does not go
    // on to the base.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
      // A low word of zero scrolls up, anything else down.
      if (LOWORD(event.wParam) == 0) LineUp();
      else LineDown();
      return;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
      SIZE pos = GetScrollPos();
      pos.cx += LOWORD(event.wParam) == 0 ? -GetScrollStep() : GetScrollStep();
      SetScrollPos(pos);
      return;
    }
  }
  // In layout-editing mode a right click marks the innermost control only.
  if (event.Type == UIEVENT_RBUTTONUP && m_pManager && m_pManager->GetShowLine()) {
    for (auto* child : m_items) {
      const RECT& r = child->GetPos();
      if (child->IsVisible() && event.ptMouse.x >= r.left && event.ptMouse.x < r.right && event.ptMouse.y >= r.top &&
          event.ptMouse.y < r.bottom)
        return;
    }
  }
  CControlUI::DoEvent(event);
}

// Returns false once stopControl is reached, and each container above passes that on, so painting
// ends just before that control. The bars and borders of those containers are then left out as
// well.
bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
  RECT visible{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
               std::min(rcPaint.right, m_rcItem.right), std::min(rcPaint.bottom, m_rcItem.bottom)};
  // Nothing to draw is not a stop, so the parent goes on with the next child.
  if (visible.left >= visible.right || visible.top >= visible.bottom) return true;
  // Set before the Paint calls because they draw into it, as the button's PaintBkColor does.
  m_rcPaint = visible;
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  RECT client = GetClientRect(m_rcItem);
  RECT childArea{std::max(visible.left, client.left), std::max(visible.top, client.top),
                 std::min(visible.right, client.right), std::min(visible.bottom, client.bottom)};
  for (auto* child : m_items) {
    if (child == stopControl) return false;
    if (!child->IsVisible()) continue;
    // Float children may lie over the inset; the others stay inside the client area.
    const RECT& area = child->IsFloat() ? visible : childArea;
    if (area.left >= area.right || area.top >= area.bottom) continue;
    // The clip is made afresh for each child, so one child's limits do not carry over to the next.
    CClipScope clip(hDC, area);
    if (!child->DoPaint(hDC, area, stopControl)) return false;
  }
  // Bars and then the border come after the children, so they lie on top of them.
  for (auto* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar && bar->IsVisible()) {
      CClipScope clip(hDC, visible);
      bar->DoPaint(hDC, visible, stopControl);
    }
  PaintBorder(hDC);
  return true;
}

void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  RECT rc;
  if (n == L"inset") {
    // An inset that cannot be parsed is reported and the old one stays. The alignment attributes
    // are more lenient: an unknown word simply means left or top.
    if (ParseRect(value, rc)) SetInset(rc);
    else ReportAttributeProblem(L"bad value \"" + std::wstring(value) + L"\" for attribute \"inset\"");
  } else if (n == L"childpadding") {
    SetChildPadding(ToInt(value));
  } else if (n == L"childalign") {
    if (wcscmp(value, L"center") == 0) SetChildAlign(DT_CENTER);
    else if (wcscmp(value, L"right") == 0) SetChildAlign(DT_RIGHT);
    else SetChildAlign(DT_LEFT);
  } else if (n == L"childvalign") {
    if (wcscmp(value, L"vcenter") == 0 || wcscmp(value, L"center") == 0) SetChildVAlign(DT_VCENTER);
    else if (wcscmp(value, L"bottom") == 0) SetChildVAlign(DT_BOTTOM);
    else SetChildVAlign(DT_TOP);
  } else if (n == L"vscrollbar") {
    // EnableScrollBar sets both bars at once, so the present state of the other bar is passed
    // along. The two attributes can therefore come in either order without undoing each other.
    EnableScrollBar(IsTrue(value), m_pHorizontalScrollBar != nullptr);
  } else if (n == L"hscrollbar") {
    EnableScrollBar(m_pVerticalScrollBar != nullptr, IsTrue(value));
  } else if (n == L"scrollstep" || n == L"scrollstepsize") {
    m_nScrollStep = ToInt(value);
  } else if (n == L"mousechild") {
    SetMouseChildEnabled(IsTrue(value));
  } else if (n == L"autodestroy") {
    SetAutoDestroy(IsTrue(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// A step of zero or less counts as unset and becomes 30 before scaling.
int CContainerUI::GetScrollStep() const { return Scale(m_nScrollStep > 0 ? m_nScrollStep : 30); }

SIZE CContainerUI::GetScrollPos() const {
  SIZE pos;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) pos.cy = m_pVerticalScrollBar->GetScrollPos();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) pos.cx = m_pHorizontalScrollBar->GetScrollPos();
  return pos;
}

SIZE CContainerUI::GetScrollRange() const {
  SIZE range;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) range.cy = m_pVerticalScrollBar->GetScrollRange();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    range.cx = m_pHorizontalScrollBar->GetScrollRange();
  return range;
}

void CContainerUI::SetScrollPos(SIZE pos) {
  // The positions are read back from the bars and compared, so only a move that really took place
  // causes a new layout and a notification. A hidden or missing bar ignores its part of pos.
  SIZE before = GetScrollPos();
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) m_pVerticalScrollBar->SetScrollPos(pos.cy);
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->SetScrollPos(pos.cx);
  SIZE after = GetScrollPos();
  if (after.cx == before.cx && after.cy == before.cy) return;
  // The rectangle is the same, but the layout subtracts the new scroll offsets, and that is what
  // moves the children.
  SetPos(m_rcItem, false);
  Invalidate();
  SendNotify(DUI_MSGTYPE_SCROLL);
}

void CContainerUI::LineUp() {
  SIZE pos = GetScrollPos();
  pos.cy -= GetScrollStep();
  SetScrollPos(pos);
}

void CContainerUI::LineDown() {
  SIZE pos = GetScrollPos();
  pos.cy += GetScrollStep();
  SetScrollPos(pos);
}

void CContainerUI::PageUp() {
  SIZE pos = GetScrollPos();
  // A page is the height of the client area, at least one pixel so that the position still moves
  // when the area is empty.
  pos.cy -= std::max(1, GetClientRect(m_rcItem).bottom - GetClientRect(m_rcItem).top);
  SetScrollPos(pos);
}

void CContainerUI::PageDown() {
  SIZE pos = GetScrollPos();
  pos.cy += std::max(1, GetClientRect(m_rcItem).bottom - GetClientRect(m_rcItem).top);
  SetScrollPos(pos);
}

void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  // The bar pointer comes in by reference, so creating or deleting changes the member itself.
  // Resetting it to nullptr after the delete matters because the other methods take a non-null
  // pointer for a live bar. A bar that exists and stays enabled is left alone with its position.
  auto makeBar = [&](CScrollBarUI*& bar, bool enable, bool horizontal) {
    if (enable && !bar) {
      bar = new CScrollBarUI;
      bar->SetOwner(this);
      bar->SetHorizontal(horizontal);
      // New bars start hidden and take no room; LayoutLine shows them once the content overflows.
      bar->SetVisible(false);
      bar->SetManager(m_pManager, this, false);
    } else if (!enable && bar) {
      delete bar;
      bar = nullptr;
    }
  };
  makeBar(m_pVerticalScrollBar, enableVertical, false);
  makeBar(m_pHorizontalScrollBar, enableHorizontal, true);
  NeedUpdate();
}

// Sets the range and place of each existing bar but not its visibility, which must be decided
// beforehand because each bar shortens the other.
void CContainerUI::ProcessScrollBar(RECT rc, int contentWidth, int contentHeight) {
  RECT inset = GetInset();
  if (m_pVerticalScrollBar) {
    int thickness = m_pVerticalScrollBar->GetThickness();
    int viewHeight = rc.bottom - rc.top - inset.top - inset.bottom;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) viewHeight -= m_pHorizontalScrollBar->GetThickness();
    // The range is the part of the content that does not fit. With a height of 200, insets of 10
    // and 10 and content of 300, the view is 180 and the range 120; a visible horizontal bar 16
    // thick makes them 164 and 136.
    m_pVerticalScrollBar->SetScrollRange(std::max(0, contentHeight - viewHeight));
    // The bar stops above a visible horizontal bar, so the two do not overlap in the corner. Bars
    // sit at the container's edge, outside the inset.
    int bottom = rc.bottom - ((m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) ? m_pHorizontalScrollBar->GetThickness() : 0);
    m_pVerticalScrollBar->SetPos(RECT{rc.right - thickness, rc.top, rc.right, bottom}, false);
  }
  if (m_pHorizontalScrollBar) {
    int thickness = m_pHorizontalScrollBar->GetThickness();
    int viewWidth = rc.right - rc.left - inset.left - inset.right;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) viewWidth -= m_pVerticalScrollBar->GetThickness();
    m_pHorizontalScrollBar->SetScrollRange(std::max(0, contentWidth - viewWidth));
    int right = rc.right - ((m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) ? m_pVerticalScrollBar->GetThickness() : 0);
    m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom - thickness, right, rc.bottom}, false);
  }
}

// ------------------------------------------------------------------ line layouts

void LayoutChildrenInLine(CContainerUI* container, std::vector<CControlUI*>& items, RECT client, bool vertical,
                          int childPadding, UINT childAlign, UINT childVAlign, SIZE scroll, SIZE& contentSize) {
  // Along the line: fixed children take their size, the others share what is left.
  int available = vertical ? client.bottom - client.top : client.right - client.left;
  // Works in two rounds: the first measures the children and sums up what is fixed, the second
  // hands out the rest and places them. The vertical flag only swaps the axes, so "across" is the
  // width in a column and the height in a row.
  int across = vertical ? client.right - client.left : client.bottom - client.top;
  int fixedTotal = 0, stretchCount = 0, visibleCount = 0;
  struct Plan {
    CControlUI* control;
    int length;  // 0 = stretch
    RECT padding;
  };
  std::vector<Plan> plans;
  for (auto* child : items) {
    // Hidden and float children take neither room nor a gap in the line.
    if (!child->IsVisible() || child->IsFloat()) continue;
    RECT padding = child->GetPadding();
    SIZE size = child->EstimateSize(SIZE{client.right - client.left, client.bottom - client.top});
    int length = vertical ? size.cy : size.cx;
    int minimum = vertical ? child->GetMinHeight() : child->GetMinWidth();
    int maximum = vertical ? child->GetMaxHeight() : child->GetMaxWidth();
    // Where a child's minimum exceeds its maximum, the minimum wins. Raising the upper bound also
    // keeps std::clamp valid, since its behaviour is undefined when the bounds are reversed.
    if (length > 0) length = std::clamp(length, minimum, std::max(minimum, maximum));
    fixedTotal += (vertical ? padding.top + padding.bottom : padding.left + padding.right);
    if (length > 0) fixedTotal += length;
    else ++stretchCount;
    ++visibleCount;
    plans.push_back(Plan{child, length, padding});
  }
  // The gap counts only between children: three visible ones with a padding of 5 add 10.
  if (visibleCount > 1) fixedTotal += childPadding * (visibleCount - 1);
  // When the fixed parts alone overflow, nothing is left and the stretching children start from
  // zero, not from a negative length.
  int left = std::max(0, available - fixedTotal);
  // Whole pixels only; the last stretching child gets the remainder so that the line ends flush.
  // With 70 left for three children, the share is 23 and the remainder 1, giving 23, 23 and 24.
  int share = stretchCount > 0 ? left / stretchCount : 0;
  int remainder = stretchCount > 0 ? left - share * stretchCount : 0;

  int total = fixedTotal + (stretchCount > 0 ? left : 0);
  // Scrolling shifts the start of the line backwards, which carries the whole content up or left.
  int position = vertical ? client.top - scroll.cy : client.left - scroll.cx;
  // With room to spare and nothing to stretch, the line can be aligned.
  UINT lineAlign = vertical ? childVAlign : childAlign;
  if (stretchCount == 0 && total < available) {
    // With 300 available and 100 used, centring shifts the line by 100 and bottom or right by 200.
    // DT_TOP and DT_LEFT are zero, so they match neither test and the line stays at the start.
    if (lineAlign & (vertical ? DT_VCENTER : DT_CENTER)) position += (available - total) / 2;
    else if (lineAlign & (vertical ? DT_BOTTOM : DT_RIGHT)) position += available - total;
  }
  int stretchSeen = 0;
  for (auto& plan : plans) {
    int length = plan.length;
    if (length <= 0) {
      length = share + (++stretchSeen == stretchCount ? remainder : 0);
      int minimum = vertical ? plan.control->GetMinHeight() : plan.control->GetMinWidth();
      int maximum = vertical ? plan.control->GetMaxHeight() : plan.control->GetMaxWidth();
      length = std::clamp(length, minimum, std::max(minimum, maximum));
    }
    const RECT& p = plan.padding;
    SIZE size = plan.control->EstimateSize(SIZE{client.right - client.left, client.bottom - client.top});
    int crossFixed = vertical ? size.cx : size.cy;
    int crossBefore = vertical ? p.left : p.top, crossAfter = vertical ? p.right : p.bottom;
    // Across the line a child without a size of its own fills the room between its paddings; its
    // minimum and maximum apply in either case.
    int crossLength = crossFixed > 0 ? crossFixed : across - crossBefore - crossAfter;
    int crossMin = vertical ? plan.control->GetMinWidth() : plan.control->GetMinHeight();
    int crossMax = vertical ? plan.control->GetMaxWidth() : plan.control->GetMaxHeight();
    crossLength = std::clamp(crossLength, crossMin, std::max(crossMin, crossMax));
    int crossStart = vertical ? client.left - scroll.cx : client.top - scroll.cy;
    UINT crossAlign = vertical ? childAlign : childVAlign;
    int crossPosition = crossStart + crossBefore;
    // Centring shares out the room left after the child and its padding. With 100 across, a length
    // of 40 and a padding of 10 before it, the child starts at (100 - 40 - 10) / 2 + 10 = 35.
    if (crossAlign & (vertical ? DT_CENTER : DT_VCENTER))
      crossPosition = crossStart + (across - crossLength - crossBefore - crossAfter) / 2 + crossBefore;
    else if (crossAlign & (vertical ? DT_RIGHT : DT_BOTTOM))
      crossPosition = crossStart + across - crossAfter - crossLength;
    // The leading padding goes in before the rectangle is formed; the trailing padding and the gap
    // follow it. This order has to agree with the sum in fixedTotal.
    position += vertical ? p.top : p.left;
    RECT rc = vertical ? RECT{crossPosition, position, crossPosition + crossLength, position + length}
                       : RECT{position, crossPosition, position + length, crossPosition + crossLength};
    plan.control->SetPos(rc, false);
    position += length + (vertical ? p.bottom : p.right) + childPadding;
  }
  // Only the extent along the line is measured. The cross size is simply the room that was given,
  // so LayoutLine can detect overflow along the line only.
  contentSize = vertical ? SIZE{across, total} : SIZE{total, across};
  (void)container;
}

namespace {

// Lays out a line container, then shows its scroll bars when the content
// overflows and lays out again in the narrower room.
void LayoutLine(CContainerUI* container, std::vector<CControlUI*>& items, bool vertical, int childPadding,
                UINT childAlign, UINT childVAlign, const std::function<RECT()>& clientRect,
                const std::function<void(int, int)>& processBars, CScrollBarUI* verticalBar,
                CScrollBarUI* horizontalBar) {
  SIZE content;
  // Showing or hiding a bar changes the client area, so the children are placed a second time. The
  // limit of two passes prevents endless switching when the bar itself changes whether it is
  // needed.
  for (int pass = 0; pass < 2; ++pass) {
    // Asked for again in each pass, because a bar switched in the first one alters the answer. If
    // a bar 16 thick appears in a column 100 wide, the second pass has 84.
    RECT client = clientRect();
    // A hidden bar counts as scrolled to zero, so an old position cannot push content out of view.
    SIZE scroll{horizontalBar && horizontalBar->IsVisible() ? horizontalBar->GetScrollPos() : 0,
                verticalBar && verticalBar->IsVisible() ? verticalBar->GetScrollPos() : 0};
    LayoutChildrenInLine(container, items, client, vertical, childPadding, childAlign, childVAlign, scroll, content);
    bool changed = false;
    if (verticalBar) {
      bool need = content.cy > client.bottom - client.top;
      if (need != verticalBar->IsVisible()) { verticalBar->SetVisible(need); changed = true; }
    }
    if (horizontalBar) {
      bool need = content.cx > client.right - client.left;
      if (need != horizontalBar->IsVisible()) { horizontalBar->SetVisible(need); changed = true; }
    }
    if (!changed) break;
  }
  // Runs after the last pass because the ranges and places depend on which bars ended up visible.
  processBars(content.cx, content.cy);
}

}  // namespace

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"VerticalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  // Calls the control's SetPos, not the container's, which would stack the children first. It also
  // sets m_rcItem, which the callbacks below read.
  CControlUI::SetPos(rc, needInvalidate);
  LayoutState::Scope scope;
  LayoutLine(this, m_items, true, GetChildPadding(), m_uChildAlign, m_uChildVAlign,
             [&] { return GetClientRect(m_rcItem); }, [&](int w, int h) { ProcessScrollBar(m_rcItem, w, h); },
             m_pVerticalScrollBar, m_pHorizontalScrollBar);
  // The line skips float children, so they are placed here; SetFloatPos ignores all others.
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) SetFloatPos(i);
}

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"HorizontalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  LayoutState::Scope scope;
  // The same steps as in the vertical layout, with the line running from left to right.
  LayoutLine(this, m_items, false, GetChildPadding(), m_uChildAlign, m_uChildVAlign,
             [&] { return GetClientRect(m_rcItem); }, [&](int w, int h) { ProcessScrollBar(m_rcItem, w, h); },
             m_pVerticalScrollBar, m_pHorizontalScrollBar);
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) SetFloatPos(i);
}

// ------------------------------------------------------------------ tab layout

void* CTabLayoutUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"TabLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // The first visible child becomes the current page. Every other one is hidden on arrival, which
  // keeps a single page showing.
  if (m_iCurSel == -1 && control->IsVisible()) {
    m_iCurSel = GetItemIndex(control);
  } else {
    // A page inserted at or before the current one pushes it along: with page 1 selected,
    // inserting at 0 makes it page 2.
    if (index <= m_iCurSel && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    control->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  // Looked up before the removal, since the control can no longer be found in the list afterwards.
  int index = GetItemIndex(control);
  if (!CContainerUI::Remove(control, doNotDestroy)) return false;
  if (m_iCurSel == index) {
    // Cleared first because SelectItem returns early for the index already selected. After
    // removing page 0, SelectItem(0) would otherwise leave the new first page hidden.
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(0);
  } else if (m_iCurSel > index) {
    // The pages behind the removed one move up: with page 3 selected, removing page 1 makes it
    // page 2.
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
  // Also catches the -1 that the overload taking a control passes on for one that is not a child.
  if (index < 0 || index >= GetCount()) return false;
  // Choosing the current page again succeeds but neither moves the focus nor sends a notification.
  if (index == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = index;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  NeedParentUpdate();
  if (m_pManager) {
    // The focused control may be on the page that was just hidden, so the focus is dropped before
    // listeners are told.
    m_pManager->SetFocus(nullptr);
    // The new index travels as the first parameter and the old one as the second; the old one is
    // -1 when no page was selected.
    m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  }
  return true;
}

void CTabLayoutUI::DoInit() {
  if (m_iInitSel >= 0) SelectItem(m_iInitSel);
  // Used up after one try, so a later DoInit does not override the page chosen since.
  m_iInitSel = -1;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  LayoutState::Scope scope;
  RECT client = GetClientRect(rc);
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    // Hidden pages get no rectangle here. SelectItem asks the parent for an update after
    // switching, so that the new page is placed.
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT padding = child->GetPadding();
    RECT place{client.left + padding.left, client.top + padding.top, client.right - padding.right,
               client.bottom - padding.bottom};
    SIZE size = child->EstimateSize(SIZE{place.right - place.left, place.bottom - place.top});
    if (size.cx > 0) place.right = std::min(place.right, place.left + size.cx);
    if (size.cy > 0) place.bottom = std::min(place.bottom, place.top + size.cy);
    child->SetPos(place, false);
  }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The pages are not there yet while the tag's attributes are read.
  if (wcscmp(name, L"selectedid") == 0) m_iInitSel = ToInt(value);
  else CContainerUI::SetAttribute(name, value);
}

}  // namespace DuiLib
