// The scroll bar a container shows when its content does not fit.
#pragma once

#include "DuiLib/Control.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI {
 public:
  const wchar_t* GetClass() const override { return L"ScrollBarUI"; }
  void* GetInterface(const wchar_t* name) override;

  CContainerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal) { m_bHorizontal = horizontal; }
  int GetScrollRange() const { return m_nRange; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return m_nScrollPos; }
  void SetScrollPos(int pos);
  int GetLineSize() const { return m_nLineSize; }
  void SetLineSize(int size) { m_nLineSize = size; }
  // The bar's thickness in pixels at the window's scale.
  int GetThickness() const;
  // Where the thumb lies, for painting and hit tests.
  RECT GetThumbRect() const;

  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

 private:
  CContainerUI* m_pOwner = nullptr;
  bool m_bHorizontal = false;
  int m_nRange = 0;
  int m_nScrollPos = 0;
  int m_nLineSize = 8;
  int m_nThickness = 8;
  bool m_bDragging = false;
  POINT m_ptDragStart;
  int m_nDragStartPos = 0;
  DWORD m_dwTrackColor = 0xFFF0F0F0;
  DWORD m_dwThumbColor = 0xFFC1C1C1;
  DWORD m_dwThumbHotColor = 0xFFA8A8A8;
};

}  // namespace DuiLib
