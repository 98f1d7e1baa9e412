/*
 * Holds the state and default behaviour shared by controls: geometry, visibility, focus, events,
 * painting and attributes read from text. Sizes, paddings and borders are stored unscaled and
 * their getters return them scaled, so a getter's result must not go back into its setter;
 * m_rcItem and m_rcPaint are in pixels. Looks are refreshed through Invalidate and layout through
 * NeedParentUpdate, which marks the parent; SetPos later clears the mark on the control it places.
 * Scaling, repainting and notifying go through m_pManager and fall back to doing nothing without
 * it, so SetManager belongs early in a control's life.
 */
#include "DuiLib/Control.h"

#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "LayoutState.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

// Derived parts are already destroyed here, so a virtual call made on this object during
// ReapObjects reaches the CControlUI version.
CControlUI::~CControlUI() {
  if (m_pManager) m_pManager->ReapObjects(this);
}

// The result is a void pointer made from a CControlUI pointer, so a caller must cast it back to
// the type that the name stands for. Names compare without case, and name must not be null.
void* CControlUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Control") == 0 || wcscasecmp(name, GetClass()) == 0) return this;
  return nullptr;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

// The old manager is told before its pointer is overwritten, since afterwards the control could no
// longer reach it. Passing a null manager detaches the control. With init set, Init runs last, so
// a DoInit override can already use the manager, as CCountdownUI does for its timer.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (m_pManager && m_pManager != manager) m_pManager->ReapObjects(this);
  m_pManager = manager;
  m_pParent = parent;
  if (init && m_pManager) {
    m_pManager->NameControl(this);
    Init();
  }
}

// Without a manager the value comes back unscaled, so the same getter can answer differently
// before and after SetManager: a width of 10 reads 10, then 15 at 150%.
int CControlUI::Scale(int value) const { return m_pManager ? m_pManager->GetDPIObj()->Scale(value) : value; }

// Each edge is scaled on its own, so a width can differ from the scaled width: at 150%, left 1 and
// right 2 become 1 and 3, a width of 2, while Scale(1) gives 1.
RECT CControlUI::Scale(RECT rc) const {
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&rc);
  return rc;
}

void CControlUI::SendNotify(const wchar_t* type, WPARAM wParam, LPARAM lParam) {
  if (m_pManager) m_pManager->SendNotify(this, type, wParam, lParam);
}

void CControlUI::SetText(const wchar_t* text) {
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD color) { m_dwBackColor = color; Invalidate(); }
void CControlUI::SetBorderColor(DWORD color) { m_dwBorderColor = color; Invalidate(); }
void CControlUI::SetFocusBorderColor(DWORD color) { m_dwFocusBorderColor = color; Invalidate(); }

void CControlUI::SetBkImage(const wchar_t* image) {
  if (m_sBkImage == image) return;
  m_sBkImage = image;
  Invalidate();
}

int CControlUI::GetBorderSize() const { return Scale(m_nBorderSize); }
void CControlUI::SetBorderSize(int size) { m_nBorderSize = size; Invalidate(); }

SIZE CControlUI::GetBorderRound() const {
  SIZE round{Scale(m_cxyBorderRound.cx), Scale(m_cxyBorderRound.cy)};
  return round;
}
void CControlUI::SetBorderRound(SIZE round) { m_cxyBorderRound = round; Invalidate(); }

// Both overloads clip with m_rcPaint, which DoPaint sets, so they belong inside a paint pass;
// outside one they would use the area of the previous pass.
bool CControlUI::DrawImage(HDC hDC, TDrawInfo& drawInfo) {
  return CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, m_rcPaint, drawInfo);
}

bool CControlUI::DrawImage(HDC hDC, const wchar_t* image, const wchar_t* modify) {
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // An inverted rectangle collapses to zero size at its left or top edge: left 50 with right 40
  // becomes 50 to 50.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  // Invalidate reads m_rcItem, so it is called once before the change for the area being left and
  // once after it for the area being taken. Dropping the first call would leave the old picture
  // behind.
  if (needInvalidate) Invalidate();
  m_rcItem = rc;
  // Being placed is what completes a pending update, so the mark set by NeedUpdate ends here.
  m_bUpdateNeeded = false;
  // A float control moved by code stays where it was put: its float position
  // follows, so the next layout does not throw it back.
  if (m_bFloat && m_pParent && !LayoutState::InLayout() && m_pManager) {
    const RECT& parent = m_pParent->GetPos();
    RECT relative{rc.left - parent.left, rc.top - parent.top, rc.right - parent.left, rc.bottom - parent.top};
    // Kept in pixels as well: scaling back and forth would lose a pixel at some scales.
    m_rcFloatPixels = relative;
    // Marks m_rcFloatPixels as matching m_rcFloat. Code that writes m_rcFloat alone, such as
    // SetFixedXY, SetFixedWidth and the pos attribute, has to clear this flag, or the old pixel
    // position would still count.
    m_bFloatPixels = true;
    // At 150% a left edge of 100 pixels becomes 66 here, and scaling 66 again gives 99.
    m_pManager->GetDPIObj()->ScaleBack(&relative);
    m_rcFloat = relative;
    // The size is taken from the converted edges so that it agrees with m_rcFloat: 100 to 201
    // pixels at 150% becomes 66 to 134, a width of 68, where converting the width of 101 directly
    // would give 67.
    m_cxyFixed.cx = relative.right - relative.left;
    m_cxyFixed.cy = relative.bottom - relative.top;
  }
  if (needInvalidate) Invalidate();
}

RECT CControlUI::GetPadding() const { return Scale(m_rcPadding); }
void CControlUI::SetPadding(RECT padding) { m_rcPadding = padding; NeedParentUpdate(); }

SIZE CControlUI::GetFixedXY() const {
  SIZE xy{Scale(m_rcFloat.left), Scale(m_rcFloat.top)};
  return xy;
}
// Moves the float rectangle and keeps its size: 10,10,60,30 moved to 20,5 becomes 20,5,70,25. Only
// a float control is placed by this rectangle, so others ask for no layout.
void CControlUI::SetFixedXY(SIZE xy) {
  int width = m_rcFloat.right - m_rcFloat.left, height = m_rcFloat.bottom - m_rcFloat.top;
  m_rcFloat = RECT{xy.cx, xy.cy, xy.cx + width, xy.cy + height};
  m_bFloatPixels = false;
  if (m_bFloat) NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const { return Scale(m_cxyFixed.cx); }
// The width lives in both m_cxyFixed and m_rcFloat, and both must change together. Negative widths
// are ignored, while 0 is accepted and stored.
void CControlUI::SetFixedWidth(int width) {
  if (width < 0) return;
  m_cxyFixed.cx = width;
  m_rcFloat.right = m_rcFloat.left + width;
  m_bFloatPixels = false;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return Scale(m_cxyFixed.cy); }
void CControlUI::SetFixedHeight(int height) {
  if (height < 0) return;
  m_cxyFixed.cy = height;
  m_rcFloat.bottom = m_rcFloat.top + height;
  m_bFloatPixels = false;
  NeedParentUpdate();
}
int CControlUI::GetMinWidth() const { return Scale(m_cxyMin.cx); }
void CControlUI::SetMinWidth(int width) { if (width >= 0) { m_cxyMin.cx = width; NeedParentUpdate(); } }
int CControlUI::GetMaxWidth() const { return Scale(m_cxyMax.cx); }
void CControlUI::SetMaxWidth(int width) { if (width >= 0) { m_cxyMax.cx = width; NeedParentUpdate(); } }
int CControlUI::GetMinHeight() const { return Scale(m_cxyMin.cy); }
void CControlUI::SetMinHeight(int height) { if (height >= 0) { m_cxyMin.cy = height; NeedParentUpdate(); } }
int CControlUI::GetMaxHeight() const { return Scale(m_cxyMax.cy); }
void CControlUI::SetMaxHeight(int height) { if (height >= 0) { m_cxyMax.cy = height; NeedParentUpdate(); } }

// The available size is ignored; a fixed size of 0 is passed on as 0 for the layout to interpret.
SIZE CControlUI::EstimateSize(SIZE) {
  SIZE size{GetFixedWidth(), GetFixedHeight()};
  return size;
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // Taken before the flag changes, so that a layout is requested only if the control's effective
  // visibility differs afterwards.
  bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible) m_bFocused = false;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  // The request goes to the parent because a control that has just been hidden returns early from
  // its own NeedUpdate and Invalidate.
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

// Unlike SetVisible, this asks for neither layout nor repaint, so a caller that needs one must
// request it.
void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enable) {
  if (m_bEnabled == enable) return;
  m_bEnabled = enable;
  // Disabling also drops the hot and pushed bits, so a control disabled under the mouse does not
  // come back looking pressed. Enabling clears only the disabled bit.
  if (enable) m_uButtonState &= ~UISTATE_DISABLED;
  else m_uButtonState = (m_uButtonState | UISTATE_DISABLED) & ~(UISTATE_HOT | UISTATE_PUSHED);
  Invalidate();
}

void CControlUI::SetMouseEnabled(bool enable) { m_bMouseEnabled = enable; }
void CControlUI::SetKeyboardEnabled(bool enable) { m_bKeyboardEnabled = enable; }

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat) {
  if (m_bFloat == isFloat) return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}

// Each flag adds a test that must pass before proc is called, and the result is whatever proc
// returns. With UIFIND_HITTEST, data must point to a POINT in the same coordinates as m_rcItem.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST)) {
    if (!m_bMouseEnabled) return nullptr;
    auto* pt = static_cast<POINT*>(data);
    // The right and bottom edges are outside: an item from 10 to 20 holds 10 but not 20, so two
    // adjoining controls do not both claim the shared edge.
    if (!pt || pt->x < m_rcItem.left || pt->x >= m_rcItem.right || pt->y < m_rcItem.top || pt->y >= m_rcItem.bottom)
      return nullptr;
  }
  if ((flags & UIFIND_UPDATETEST) && !m_bUpdateNeeded) return nullptr;
  return proc(this, data);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  RECT rc = m_rcItem;
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  m_pManager->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
  // A hidden control is not marked at all, which is why NeedParentUpdate also calls the manager
  // itself.
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  // Repeated here because NeedUpdate does nothing on a hidden control. Without this line, hiding a
  // control that has no parent would request no layout.
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() { DoInit(); }

void CControlUI::Event(TEventUI& event) { DoEvent(event); }

// Cases that return consume the event. The rest is offered to the manager's control extension
// first and then climbs to the parent, where the same steps apply unless that class overrides
// them.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursorShape(m_nCursor);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      SendNotify(DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed()) {
        SendNotify(DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
      }
      // A control without a menu lets the event climb, so the nearest ancestor that uses one sends
      // the notification, with itself as the sender.
      break;
    default:
      break;
  }
  if (m_pManager && m_pManager->GetControlExtension() && m_pManager->GetControlExtension()->OnEvent(this, event))
    return;
  if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetFont(int font) { m_iFont = font; Invalidate(); }
void CControlUI::SetTextColor(DWORD color) { m_dwTextColor = color; Invalidate(); }
void CControlUI::SetDisabledTextColor(DWORD color) { m_dwDisabledTextColor = color; Invalidate(); }
void CControlUI::SetTextStyle(UINT style) { m_uTextStyle = style; Invalidate(); }
RECT CControlUI::GetTextPadding() const { return Scale(m_rcTextPadding); }
void CControlUI::SetTextPadding(RECT padding) { m_rcTextPadding = padding; Invalidate(); }

// Names are matched exactly, including case. A derived class handles its own names and passes the
// rest down, so this is where an unknown name is finally reported. Problems are reported and not
// thrown, and the control stays usable.
void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name ? name : L"";
  // Replaced before anything else reads it, because badValue builds a string from value and that
  // must not be null.
  if (!value) value = L"";
  RECT rc;
  DWORD color = 0;
  auto badValue = [&] { ReportAttributeProblem(L"bad value \"" + std::wstring(value) + L"\" for attribute \"" + n + L"\""); };
  // The target is written only after a successful parse, so a bad colour leaves the previous one
  // in place.
  auto readColor = [&](DWORD& out) {
    if (ParseColor(value, color)) out = color;
    else badValue();
    Invalidate();
  };
  // Parses into the scratch rc first, so a half-read rectangle does not reach the target.
  auto readRect = [&](RECT& out) -> bool {
    if (ParseRect(value, rc)) { out = rc; return true; }
    badValue();
    return false;
  };
  if (n == L"name") SetName(value);
  else if (n == L"text") SetText(value);
  else if (n == L"tooltip") SetToolTip(value);
  else if (n == L"userdata") SetUserData(value);
  else if (n == L"width") SetFixedWidth(ToInt(value));
  else if (n == L"height") SetFixedHeight(ToInt(value));
  else if (n == L"minwidth") SetMinWidth(ToInt(value));
  else if (n == L"maxwidth") SetMaxWidth(ToInt(value));
  else if (n == L"minheight") SetMinHeight(ToInt(value));
  else if (n == L"maxheight") SetMaxHeight(ToInt(value));
  else if (n == L"float") SetFloat(IsTrue(value));
  else if (n == L"pos") {
    if (readRect(m_rcFloat)) {
      // This path writes m_rcFloat directly, so it must do by hand what the size setters do: drop
      // the pixel copy and bring m_cxyFixed in line. A rectangle of 10,20,110,50 gives a size of
      // 100 by 30.
      m_bFloatPixels = false;
      m_cxyFixed.cx = m_rcFloat.right - m_rcFloat.left;
      m_cxyFixed.cy = m_rcFloat.bottom - m_rcFloat.top;
      NeedParentUpdate();
    }
  } else if (n == L"padding") {
    // Two numbers give left and top only.
    long values[4] = {0, 0, 0, 0};
    // The space before each comma in the format accepts blanks there. "5,8" reads two numbers and
    // leaves right and bottom 0, while "5" alone is reported as bad.
    int count = swscanf(value, L"%ld ,%ld ,%ld ,%ld", &values[0], &values[1], &values[2], &values[3]);
    if (count < 2) badValue();
    else SetPadding(RECT{static_cast<LONG>(values[0]), static_cast<LONG>(values[1]), static_cast<LONG>(values[2]),
                             static_cast<LONG>(values[3])});
  } else if (n == L"bkcolor") readColor(m_dwBackColor);
  else if (n == L"bordercolor") readColor(m_dwBorderColor);
  else if (n == L"focusbordercolor") readColor(m_dwFocusBorderColor);
  else if (n == L"bordersize") SetBorderSize(ToInt(value));
  else if (n == L"borderround") {
    SIZE round{0, 0};
    // One number is enough: "6" gives 6 and 0, and PaintBorder still takes the rounded path
    // because either radius may be above 0.
    if (swscanf(value, L"%d ,%d", &round.cx, &round.cy) < 1) badValue();
    else SetBorderRound(round);
  } else if (n == L"bkimage") SetBkImage(value);
  else if (n == L"visible") SetVisible(IsTrue(value));
  else if (n == L"enabled") SetEnabled(IsTrue(value));
  else if (n == L"mouse") SetMouseEnabled(IsTrue(value));
  else if (n == L"keyboard") SetKeyboardEnabled(IsTrue(value));
  else if (n == L"menu") SetContextMenuUsed(IsTrue(value));
  else if (n == L"cursor") {
    int id = CursorFromName(value);
    if (id < 0) badValue();
    else SetCursor(id == 32512 ? 0 : id);
  } else if (n == L"font") SetFont(ToInt(value));
  else if (n == L"textcolor") readColor(m_dwTextColor);
  else if (n == L"disabledtextcolor") readColor(m_dwDisabledTextColor);
  else if (n == L"textpadding") {
    if (readRect(m_rcTextPadding)) Invalidate();
  } else if (n == L"align") {
    // Old alignment bits are cleared first, since the new one is added with OR and two could
    // otherwise be set together. Left sets no bit; it is what remains when neither of the others
    // is set, also after a bad value.
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (wcsstr(value, L"center")) m_uTextStyle |= DT_CENTER;
    else if (wcsstr(value, L"right")) m_uTextStyle |= DT_RIGHT;
    else if (!wcsstr(value, L"left")) badValue();
    Invalidate();
  } else if (n == L"valign") {
    m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    if (wcsstr(value, L"center")) m_uTextStyle |= DT_VCENTER;
    else if (wcsstr(value, L"bottom")) m_uTextStyle |= DT_BOTTOM;
    else if (!wcsstr(value, L"top")) badValue();
    Invalidate();
  } else if (n == L"endellipsis") {
    if (IsTrue(value)) m_uTextStyle |= DT_END_ELLIPSIS;
    else m_uTextStyle &= ~DT_END_ELLIPSIS;
  } else if (n == L"wordwrap" || n == L"multiline") {
    // Single line and word break are switched as a pair, so that one of them is set and the other
    // clear.
    if (IsTrue(value)) { m_uTextStyle &= ~DT_SINGLELINE; m_uTextStyle |= DT_WORDBREAK; }
    else { m_uTextStyle &= ~DT_WORDBREAK; m_uTextStyle |= DT_SINGLELINE; }
    Invalidate();
  } else if (n == L"showline") SetShowLine(IsTrue(value));
  else if (n == L"showlinecolor") {
    const wchar_t* v = value;
    while (*v == L' ') ++v;
    if (*v == L'#') ++v;
    wchar_t* end = nullptr;
    unsigned long parsed = wcstoul(v, &end, 16);
    // No digit was consumed, as with "#" or "zz". Text after valid hex digits is ignored.
    if (end == v) badValue();
    else ShwoLineColor(parsed);
  } else {
    ReportAttributeProblem(L"unknown attribute \"" + n + L"\" on " + GetClass());
  }
}

void CControlUI::ApplyAttributeList(const wchar_t* list) {
  // name="value" pairs; values may be quoted with " or with '.
  std::wstring text = list ? list : L"";
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && iswspace(text[i])) ++i;
    size_t nameStart = i;
    while (i < text.size() && text[i] != L'=' && !iswspace(text[i])) ++i;
    std::wstring name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && text[i] != L'=') ++i;
    // A name with no equals sign after it ends the list; pairs read earlier have already been
    // applied.
    if (i >= text.size()) break;
    ++i;
    while (i < text.size() && iswspace(text[i])) ++i;
    // A value without quotes stops the scan as well, because its end could not be told from the
    // next name.
    if (i >= text.size() || (text[i] != L'"' && text[i] != L'\'')) break;
    // Only the same quote character closes the value, so text='say "hi"' keeps its inner quotes.
    // There is no escape for the closing quote, and an unclosed value runs to the end of the list.
    wchar_t quote = text[i++];
    size_t valueStart = i;
    while (i < text.size() && text[i] != quote) ++i;
    std::wstring value = text.substr(valueStart, i - valueStart);
    ++i;
    if (!name.empty()) SetAttribute(name.c_str(), value.c_str());
  }
}

// Returns true also when nothing of the control lies in the area to paint. Later steps draw over
// earlier ones, so the border ends up on top of background, status image and text.
bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  RECT visible{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
               std::min(rcPaint.right, m_rcItem.right), std::min(rcPaint.bottom, m_rcItem.bottom)};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return true;
  // The paint steps read this member instead of taking a parameter, so it must be set before them.
  // An item at 30,30,90,90 painted within 0,0,50,50 gives 30,30,50,50.
  m_rcPaint = visible;
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
  // A colour of 0 means no background, so whatever lies behind the control stays visible.
  if (m_dwBackColor) CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (!m_sBkImage.IsEmpty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
  int size = GetBorderSize();
  // A focus colour of 0 means none is set, and a focused control then keeps its normal border.
  DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (size > 0 && color) {
    SIZE round = GetBorderRound();
    // The border follows m_rcItem, not m_rcPaint; otherwise a partial repaint would draw a frame
    // around the repainted part.
    if (round.cx > 0 || round.cy > 0) CRenderEngine::DrawRoundRect(hDC, m_rcItem, size, round.cx, round.cy, color);
    else CRenderEngine::DrawRect(hDC, m_rcItem, size, color);
  }
  // Stands outside the test above, so the extension is called for controls without a border too.
  if (m_pManager && m_pManager->GetControlExtension()) {
    CClipScope whole(hDC);
    m_pManager->GetControlExtension()->OnPaintBorder(this, hDC);
  }
}

void CControlUI::DoPostPaint(HDC hDC, const RECT& rcPaint) {
  if (m_pManager && m_pManager->GetControlExtension())
    m_pManager->GetControlExtension()->OnPostPaint(this, hDC, rcPaint);
}

}  // namespace DuiLib
