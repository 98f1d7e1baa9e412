/*
 * Presents a header and a scrolling column of rows as one control. The list has two direct
 * children, header and body; its item and scroll methods are passed on to the body, and base-class
 * methods are called by qualified name where the two children themselves are meant. A press on a
 * row runs from the row's Select to the list's SelectItem, which unmarks the old row, marks and
 * reveals the new one and sends the notice. Rows find their place by a stored index, so adding,
 * moving or removing one must renumber the rest.
 */
#include "DuiLib/List.h"

#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "DuiLib/ScrollBar.h"
#include "platform/win32.h"

namespace DuiLib {

CListHeaderUI::CListHeaderUI() { SetFixedHeight(24); }

void* CListHeaderUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"ListHeader") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CListBodyUI::DoEvent(TEventUI& event) {
  // Events the rows do not take belong to the list (wheel, keys, clicks on empty room).
  if (m_pOwner) m_pOwner->DoEvent(event);
  else CVerticalLayoutUI::DoEvent(event);
}

// ------------------------------------------------------------------ row

void* CListContainerElementUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"ListContainerElement") == 0 || wcscasecmp(name, L"ListItem") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

// With an owner the request goes through the list's SelectItem, which unmarks the previous row and
// calls back SetSelectedState; a row without an owner marks itself.
bool CListContainerElementUI::Select(bool select) {
  if (!select) {
    SetSelectedState(false);
    return true;
  }
  if (!m_pOwner) {
    SetSelectedState(true);
    return true;
  }
  return m_pOwner->SelectItem(m_iIndex, true);
}

void CListContainerElementUI::SetSelectedState(bool selected) {
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  // A row that takes no mouse input hands mouse events to its list untouched; without an owner
  // they are dropped.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        // The click is raised before the selection changes, so ITEMCLICK comes ahead of the list's
        // ITEMSELECT. Pressing the row already selected raises only the click.
        SendNotify(DUI_MSGTYPE_ITEMCLICK);
        Select();
        Invalidate();
      }
      return;
    case UIEVENT_DBLCLICK:
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
      return;
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  // What the row does not use, such as the wheel and the keys, goes to the list, which scrolls or
  // moves the selection.
  if (m_pOwner) m_pOwner->DoEvent(event);
  else CHorizontalLayoutUI::DoEvent(event);
}

// Selected beats hot, and hot beats the row's own colour; the list's plain item colour fills in
// only when the row has none. A list colour of 0 counts as unset, so a selected row can still show
// the hot colour when no selected one is given.
void CListContainerElementUI::PaintBkColor(HDC hDC) {
  DWORD color = m_dwBackColor;
  if (m_pOwner) {
    if (m_bSelected && m_pOwner->GetItemSelectedBkColor()) color = m_pOwner->GetItemSelectedBkColor();
    else if (m_bHot && m_pOwner->GetItemHotBkColor()) color = m_pOwner->GetItemHotBkColor();
    else if (!color) color = m_pOwner->GetItemBkColor();
  }
  if (color) CRenderEngine::DrawColor(hDC, m_rcPaint, color);
}

// ------------------------------------------------------------------ list

CListUI::CListUI() : m_pHeader(new CListHeaderUI), m_pList(new CListBodyUI(this)) {
  // The qualified calls add to the list itself; this class's own AddAt would sort the controls
  // into header or rows.
  CVerticalLayoutUI::AddAt(m_pHeader, 0);
  CVerticalLayoutUI::AddAt(m_pList, 1);
}

void* CListUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"List") == 0) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const { return m_pList->GetItemIndex(control); }
int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  if (!m_pList->SetItemIndex(control, index)) return false;
  // A move also shifts the rows between the old and the new place, so numbering starts again from
  // the top.
  Renumber(0);
  return true;
}

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // A header tag in the skin fills the list's header.
  if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
    // The base lookup searches the list's direct children, while this class's GetItemIndex would
    // search the rows. The given index plays no part for a header.
    int position = CVerticalLayoutUI::GetItemIndex(m_pHeader);
    CVerticalLayoutUI::RemoveAt(position);
    m_pHeader = header;
    return CVerticalLayoutUI::AddAt(header, 0);
  }
  if (!m_pList->AddAt(control, index)) return false;
  if (auto* row = static_cast<CListContainerElementUI*>(control->GetInterface(L"ListContainerElement")))
    row->SetOwner(this);
  // A row put in at or above the selection pushes it down: with row 2 selected, adding at 1 makes
  // it 3. The second test leaves -1, no selection, as it is.
  if (m_iCurSel >= index && m_iCurSel >= 0) ++m_iCurSel;
  Renumber(index);
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) { return RemoveAt(GetItemIndex(control), doNotDestroy); }

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  if (!m_pList->RemoveAt(index, doNotDestroy)) return false;
  // Removing the selected row leaves nothing selected and sends no notice. Removing one above it
  // lowers the number: selection 5 becomes 4 when row 2 goes.
  if (index == m_iCurSel) m_iCurSel = -1;
  else if (index < m_iCurSel) --m_iCurSel;
  Renumber(index);
  return true;
}

void CListUI::RemoveAll() {
  m_iCurSel = -1;
  m_pList->RemoveAll();
  SetScrollPos(SIZE{0, 0});
}

void CListUI::Renumber(int from) {
  // Rows before the changed place keep their index. Controls that are not list rows get no number
  // but still use one up.
  for (int i = std::max(0, from); i < GetCount(); ++i)
    if (auto* row = static_cast<CListContainerElementUI*>(GetItemAt(i)->GetInterface(L"ListContainerElement")))
      row->SetIndex(i);
}

// The old row is unmarked before the target is checked, so a missing, hidden or disabled target
// ends with no selection, a false result and no ITEMSELECT. Asking for the current index returns
// true at once, without focus, scrolling or notice.
bool CListUI::SelectItem(int index, bool takeFocus) {
  if (index == m_iCurSel) return true;
  int old = m_iCurSel;
  if (old >= 0)
    if (auto* row = static_cast<CListContainerElementUI*>(GetItemAt(old) ? GetItemAt(old)->GetInterface(L"ListContainerElement") : nullptr))
      row->SetSelectedState(false);
  if (index < 0) {
    m_iCurSel = -1;
    return false;
  }
  CControlUI* control = GetItemAt(index);
  if (!control || !control->IsVisible() || !control->IsEnabled()) {
    m_iCurSel = -1;
    return false;
  }
  m_iCurSel = index;
  if (auto* row = static_cast<CListContainerElementUI*>(control->GetInterface(L"ListContainerElement")))
    row->SetSelectedState(true);
  EnsureVisible(index);
  if (takeFocus) control->SetFocus();
  // Sent last, when the selection is already in place. It carries the new index in wParam and the
  // old one in lParam, which is -1 if nothing was selected.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  return true;
}

void CListUI::EnsureVisible(int index) {
  CControlUI* control = GetItemAt(index);
  if (!control) return;
  RECT item = control->GetPos();
  RECT view = m_pList->GetPos();
  SIZE pos = GetScrollPos();
  // Scrolls by just the part that sticks out: with a view from 100 to 200, a row from 190 to 214
  // adds 14. The top is tested first, so a row taller than the view and out at both ends is
  // aligned by its top.
  if (item.top < view.top) pos.cy -= view.top - item.top;
  else if (item.bottom > view.bottom) pos.cy += item.bottom - view.bottom;
  else return;
  SetScrollPos(pos);
}

SIZE CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { m_pList->SetScrollPos(pos); }
void CListUI::LineUp() { m_pList->LineUp(); }
void CListUI::LineDown() { m_pList->LineDown(); }
void CListUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  m_pList->EnableScrollBar(enableVertical, enableHorizontal);
}
CScrollBarUI* CListUI::GetVerticalScrollBar() const { return m_pList->GetVerticalScrollBar(); }
CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return m_pList->GetHorizontalScrollBar(); }

void CListUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SCROLLWHEEL:
      // The low word holds a scroll code; anything but SB_LINEUP scrolls down.
      if (LOWORD(event.wParam) == SB_LINEUP) LineUp();
      else LineDown();
      return;
    case UIEVENT_KEYDOWN:
      // At the first or last row the key is left to the base class. With nothing selected
      // m_iCurSel is -1, so Down picks row 0.
      if (event.chKey == VK_UP && m_iCurSel > 0) {
        SelectItem(m_iCurSel - 1, true);
        return;
      }
      if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount()) {
        SelectItem(m_iCurSel + 1, true);
        return;
      }
      break;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  DWORD color = 0;
  auto readColor = [&](DWORD& out) {
    // The result goes to the member only after it parses, so a bad value is reported and the old
    // colour stays.
    if (ParseColor(value, color)) out = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  };
  // Any value but "hidden" and "false" shows the header. Scroll settings go to the body, because
  // that is the part that scrolls.
  if (n == L"header") m_pHeader->SetVisible(wcscmp(value, L"hidden") != 0 && wcscmp(value, L"false") != 0);
  else if (n == L"vscrollbar" || n == L"hscrollbar" || n == L"scrollstep" || n == L"scrollstepsize")
    m_pList->SetAttribute(name, value);
  else if (n == L"itembkcolor") readColor(m_dwItemBkColor);
  else if (n == L"itemhotbkcolor") readColor(m_dwItemHotBkColor);
  else if (n == L"itemselectedbkcolor") readColor(m_dwItemSelectedBkColor);
  else if (n == L"itemfont" || n == L"itemtextcolor" || n == L"itemalign" || n == L"itemshowhtml" ||
           n == L"itemlinecolor" || n == L"itemtextpadding")
    ;  // text rows are not built by the list here; rows carry their own text settings
  else CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace DuiLib
