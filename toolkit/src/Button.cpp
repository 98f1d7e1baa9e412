/*
 * Implements three clickable controls, each built on the one before it: a push button, an option
 * that stays on or off and can exclude others in its named group, and a button whose hot image
 * fades in and out. Events set and clear bits in the shared m_uButtonState, and the paint methods
 * and CurrentTextColor read those bits to choose a look. A press and release inside the control,
 * or Space or Return, ends in Activate, which sends the click; an option then changes its
 * selection. Names, events and looks that a class does not handle itself go on to its base class.
 */
#include "DuiLib/Button.h"

#include <cwchar>
#include <vector>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not, so two
// controls sharing an edge cannot both claim a point. With left 10 and right 20, x hits from 10 to
// 19.
bool Inside(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }

// Writes to out only after a successful parse, so a bad value leaves the field that the caller
// passed in at its previous colour.
bool ReadColor(const wchar_t* value, DWORD& out) {
  DWORD color = 0;
  if (!ParseColor(value, color)) {
    ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
    return false;
  }
  out = color;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ button

CButtonUI::CButtonUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  m_nCursor = 32649;  // the hand, unless the skin says otherwise
}

// Names are matched without regard to case, and unknown ones climb to the base, so an option
// answers to "Button" as well as "Option". The result is a void pointer: cast it to the class the
// name stands for, as COptionUI::Selected does.
void* CButtonUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Button") == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const { return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0); }

bool CButtonUI::Activate() {
  // The base may refuse. The false result then suppresses the click here and the selection change
  // in COptionUI::Activate.
  if (!CControlUI::Activate()) return false;
  SendNotify(DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // Dropping the captured bit also cancels a press in progress: the later button-up finds no
  // capture and does not activate.
  if (!IsEnabled()) m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
}

bool CButtonUI::InEditMode() const { return m_pManager && m_pManager->GetShowLine() && m_bShowLine; }

void CButtonUI::DoEvent(TEventUI& event) {
  // Both range markers are excluded by the strict comparisons. A control closed to the mouse lets
  // its parent handle the event instead.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  // In layout-editing mode the button still works, and its mouse events then
  // reach the base handling so the button can be dragged too.
  bool passOn = InEditMode();
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      // In layout-editing mode the keys do not click; they fall through to the base handling.
      if (IsKeyboardEnabled() && !InEditMode() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    // Windows reports the second press of a quick pair as a double click instead of a button-down,
    // so it has to start a press too or every second fast click would be lost.
    case UIEVENT_DBLCLICK:
      if (Inside(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      if (!passOn) return;
      break;
    case UIEVENT_MOUSEMOVE:
      // During a press the pushed bit follows the pointer while the captured bit stays. Dragging
      // out shows the button released, and dragging back in before letting go still clicks.
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (Inside(m_rcItem, event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      if (!passOn) return;
      break;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Both bits are cleared before Activate, so click handlers meet a button that is no longer
        // pressed. A release outside ends the press without a click.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (Inside(m_rcItem, event.ptMouse)) Activate();
      }
      if (!passOn) return;
      break;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      if (!passOn) return;
      break;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      if (!passOn) return;
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const wchar_t* image) { m_sNormalImage = image; Invalidate(); }
void CButtonUI::SetHotImage(const wchar_t* image) { m_sHotImage = image; Invalidate(); }
void CButtonUI::SetPushedImage(const wchar_t* image) { m_sPushedImage = image; Invalidate(); }
void CButtonUI::SetDisabledImage(const wchar_t* image) { m_sDisabledImage = image; Invalidate(); }
void CButtonUI::SetFocusedImage(const wchar_t* image) { m_sFocusedImage = image; Invalidate(); }
void CButtonUI::SetHotTextColor(DWORD color) { m_dwHotTextColor = color; Invalidate(); }
void CButtonUI::SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; Invalidate(); }
void CButtonUI::SetHotBkColor(DWORD color) { m_dwHotBkColor = color; Invalidate(); }

void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"normalimage") SetNormalImage(value);
  else if (n == L"hotimage") SetHotImage(value);
  else if (n == L"pushedimage") SetPushedImage(value);
  else if (n == L"disabledimage") SetDisabledImage(value);
  else if (n == L"focusedimage") SetFocusedImage(value);
  else if (n == L"hottextcolor") ReadColor(value, m_dwHotTextColor);
  else if (n == L"pushedtextcolor") ReadColor(value, m_dwPushedTextColor);
  else if (n == L"hotbkcolor") ReadColor(value, m_dwHotBkColor);
  else CLabelUI::SetAttribute(name, value);
}

// A colour of zero means "not set" and falls through to the next candidate: a pushed and hot
// button with no pushed colour takes the hot colour, and with neither it takes the label's.
DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) return m_dwHotTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(HDC hDC) {
  if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor && IsEnabled()) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    return;
  }
  CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintStatusImage(HDC hDC) {
  // The first look that applies and is set wins; the normal image is the fallback.
  if (!IsEnabled() && !m_sDisabledImage.IsEmpty()) {
    DrawImage(hDC, m_sDisabledImage);
    return;
  }
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty()) {
    DrawImage(hDC, m_sPushedImage);
    return;
  }
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty()) {
    DrawImage(hDC, m_sHotImage);
    return;
  }
  if (IsFocused() && !m_sFocusedImage.IsEmpty()) {
    DrawImage(hDC, m_sFocusedImage);
    return;
  }
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

// ------------------------------------------------------------------ option

COptionUI::~COptionUI() = default;

void* COptionUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Option") == 0) return this;
  return CButtonUI::GetInterface(name);
}

bool COptionUI::Activate() {
  // The click goes out first, so its handler still sees the state before the click.
  if (!CButtonUI::Activate()) return false;
  // A click can only switch a grouped option on; clicking the selected one again sends the click
  // but changes nothing. Without a group each click toggles.
  if (!m_sGroupName.IsEmpty()) Selected(true);
  else Selected(!m_bSelected);
  return true;
}

void COptionUI::SetGroup(const wchar_t* group) { m_sGroupName = group; }

void COptionUI::Selected(bool selected, bool triggerEvent) {
  // Setting the current state again does nothing, so no repeated notification goes out.
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  if (selected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  Invalidate();
  // Without a manager only the option's own state changes; the group is not searched and no
  // notification is sent.
  if (!m_pManager) return;
  if (selected && !m_sGroupName.IsEmpty() && m_pManager->GetRoot()) {
    // Matches are gathered first and deselected after the walk, because deselecting can send
    // notifications whose handlers might change the tree being searched. The callback returns
    // nullptr even for a match, which keeps the search going through the other controls.
    std::vector<COptionUI*> others;
    struct Search {
      COptionUI* self;
      std::vector<COptionUI*>* found;
    } search{this, &others};
    m_pManager->GetRoot()->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
          auto* s = static_cast<Search*>(data);
          auto* option = static_cast<COptionUI*>(c->GetInterface(L"Option"));
          if (option && option != s->self && option->IsSelected() && option->GetGroup() == s->self->GetGroup())
            s->found->push_back(option);
          return nullptr;
        },
        &search, UIFIND_ALL);
    // Passing false skips the group search in the nested call, so the recursion ends after one
    // level.
    for (auto* other : others) other->Selected(false, triggerEvent);
  }
  // The options switched off have already sent their notifications, so listeners hear of the old
  // choice ending before the new one begins.
  if (triggerEvent) SendNotify(selected ? DUI_MSGTYPE_SELECTCHANGED : DUI_MSGTYPE_UNSELECTED);
}

void COptionUI::SetSelectedImage(const wchar_t* image) { m_sSelectedImage = image; Invalidate(); }
void COptionUI::SetSelectedHotImage(const wchar_t* image) { m_sSelectedHotImage = image; Invalidate(); }
void COptionUI::SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; Invalidate(); }
void COptionUI::SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; Invalidate(); }

// The "selected" attribute sets the state without a notification, so building a layout does not
// look like a selection made by the user.
void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"group") SetGroup(value);
  else if (n == L"selected") Selected(IsTrue(value), false);
  else if (n == L"selectedimage") SetSelectedImage(value);
  else if (n == L"selectedhotimage") SetSelectedHotImage(value);
  else if (n == L"selectedtextcolor") ReadColor(value, m_dwSelectedTextColor);
  else if (n == L"selectedbkcolor") ReadColor(value, m_dwSelectedBkColor);
  else CButtonUI::SetAttribute(name, value);
}

DWORD COptionUI::CurrentTextColor() const {
  // A selected colour outranks the pushed and hot ones, but a disabled option leaves the choice to
  // the base.
  if (m_bSelected && m_dwSelectedTextColor && IsEnabled()) return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(HDC hDC) {
  if (m_bSelected && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
    return;
  }
  CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC) {
  // A disabled option skips the selected images so that the disabled image can win. A missing
  // selected hot image falls back to the selected image, then to the button's own order.
  if (m_bSelected && IsEnabled()) {
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.IsEmpty()) {
      DrawImage(hDC, m_sSelectedHotImage);
      return;
    }
    if (!m_sSelectedImage.IsEmpty()) {
      DrawImage(hDC, m_sSelectedImage);
      return;
    }
  }
  CButtonUI::PaintStatusImage(hDC);
}

// ------------------------------------------------------------------ fade button

CFadeButtonUI::~CFadeButtonUI() {
  // The timer was registered with this pointer, so it must go before the object does.
  if (m_pManager) m_pManager->KillTimer(this, kFadeTimerId);
}

void* CFadeButtonUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"FadeButton") == 0) return this;
  return CButtonUI::GetInterface(name);
}

void CFadeButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      // Only the direction changes, so a fade reversed halfway carries on from its present alpha:
      // leaving at 153 gives 102, 51, 0. The event then goes on to the button, which keeps the hot
      // bit.
      m_bFadingIn = event.Type == UIEVENT_MOUSEENTER;
      if (m_pManager && IsEnabled()) m_pManager->SetTimer(this, kFadeTimerId, 30);
      break;
    case UIEVENT_TIMER:
      if (event.wParam == kFadeTimerId) {
        // A full fade takes five ticks: 51, 102, 153, 204, 255. The sum is kept in an int because
        // a BYTE would wrap below 0 or above 255 before the limits are tested.
        int next = m_bFadeAlpha + (m_bFadingIn ? 51 : -51);
        if (next >= 255 || next <= 0) {
          next = next >= 255 ? 255 : 0;
          if (m_pManager) m_pManager->KillTimer(this, kFadeTimerId);
        }
        m_bFadeAlpha = static_cast<BYTE>(next);
        Invalidate();
        return;
      }
      break;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

void CFadeButtonUI::PaintStatusImage(HDC hDC) {
  // Pushed and disabled looks do not fade, and without a hot image there is nothing to fade to.
  if (!IsEnabled() || (m_uButtonState & UISTATE_PUSHED) || m_sHotImage.IsEmpty()) {
    CButtonUI::PaintStatusImage(hDC);
    return;
  }
  // The normal image goes underneath and the hot image is drawn over it with the current alpha,
  // for example fade='102' after two ticks in.
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
  if (m_bFadeAlpha > 0) {
    wchar_t fade[32];
    swprintf(fade, 32, L"fade='%d'", static_cast<int>(m_bFadeAlpha));
    DrawImage(hDC, m_sHotImage, fade);
  }
}

}  // namespace DuiLib
