/*
 * Finds the handle under the mouse to pick the cursor, and paints the handles and the outline;
 * both take their geometry from m_rcItem and the left inset.
 */
#include "CanvasContainerUI.h"

#include <cwchar>

#include "CaptureSelection.h"

void* CCanvasContainerUI::GetInterface(const wchar_t* name) {
  if (name && std::wcscmp(name, L"CanvasContainer") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CCanvasContainerUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_SETCURSOR && IsEnabled() && m_pManager) {
    DuiLib::CControlUI* root = m_pManager->GetRoot();
    // The root's position stands for the whole window; without a root the frame's own rectangle is
    // used.
    const RECT window = root ? root->GetPos() : m_rcItem;
    m_handleIndex = HitTestHandle(event.ptMouse, m_rcItem, GetInset().left, window);
    m_pManager->SetCursorShape(CursorOfHandle(m_handleIndex));
    // Returning here ends the event, so CContainerUI gets no chance to choose another shape.
    return;
  }
  CContainerUI::DoEvent(event);
}

void CCanvasContainerUI::PaintBorder(HDC hDC) {
  // Set directly: SetBorderColor would invalidate, and so repaint, from inside a paint.
  m_dwBorderColor = kFrameColour;
  const int inset = GetInset().left;
  for (const RECT& handle : HandleRects(m_rcItem, inset))
    if (handle.right > handle.left) DuiLib::CRenderEngine::DrawColor(hDC, handle, kFrameColour);
  const RECT outline{m_rcItem.left + inset, m_rcItem.top + inset, m_rcItem.right - inset, m_rcItem.bottom - inset};
  DuiLib::CRenderEngine::DrawRect(hDC, outline, GetBorderSize(), kFrameColour);
}
