/*
 * Draws text inside a control's padded rectangle and, when asked, makes the control as wide as
 * that text. Painting and measuring read the same font, style and padding, so the two must change
 * together.
 */
#include "DuiLib/Label.h"

#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"

namespace DuiLib {

void* CLabelUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Label") == 0) return this;
  return CControlUI::GetInterface(name);
}

// A colour of 0 counts as unset. The label's own colour wins, then the manager's default, then a
// fixed colour while there is no manager.
DWORD CLabelUI::CurrentTextColor() const {
  if (!IsEnabled()) {
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  }
  if (m_dwTextColor) return m_dwTextColor;
  return m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

void CLabelUI::PaintText(HDC hDC) {
  CDuiString text = GetText();
  if (text.IsEmpty()) return;
  RECT padding = GetTextPadding();
  RECT rc{m_rcItem.left + padding.left, m_rcItem.top + padding.top, m_rcItem.right - padding.right,
          m_rcItem.bottom - padding.bottom};
  CRenderEngine::DrawText(hDC, m_pManager, rc, text, CurrentTextColor(), m_iFont, m_uTextStyle);
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE size = CControlUI::EstimateSize(available);
  if (m_bAutoCalcWidth && m_pManager) {
    SIZE text = CRenderEngine::GetTextSize(static_cast<HDC>(nullptr), m_pManager, GetText(), m_iFont, m_uTextStyle);
    RECT padding = GetTextPadding();
    // Only the width is replaced; the height stays as the base estimated it. Text 80 wide with
    // paddings of 4 and 6 gives 90.
    size.cx = text.cx + padding.left + padding.right;
  }
  return size;
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (wcscmp(name, L"autocalcwidth") == 0) {
    m_bAutoCalcWidth = IsTrue(value);
    NeedParentUpdate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void* CTextUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Text") == 0) return this;
  return CLabelUI::GetInterface(name);
}

}  // namespace DuiLib
