// The drop shadow around a skin window. Without a compositor there is nothing
// to draw it on, so the shadow keeps its settings and draws nothing.
#pragma once

#include "DuiLib/DuiString.h"
#include "platform/wintypes.h"

namespace DuiLib {

class CPaintManagerUI;

class CShadowUI {
 public:
  static bool Initialize(HINSTANCE instance);

  void ShowShadow(bool show) { m_bIsShowShadow = show; }
  bool IsShowShadow() const { return m_bIsShowShadow; }
  void DisableShadow(bool disable) { m_bIsDisableShadow = disable; }
  bool IsDisableShadow() const { return m_bIsDisableShadow; }
  bool SetSize(int size) { m_nSize = size; return true; }
  int GetSize() const { return m_nSize; }
  bool SetImage(const wchar_t* image) { m_sShadowImage = image; return true; }
  CDuiString GetImage() const { return m_sShadowImage; }
  void SetShadowCorner(RECT corner) { m_rcShadowCorner = corner; }
  RECT GetShadowCorner() const { return m_rcShadowCorner; }
  bool SetColor(DWORD color) { m_dwColor = color; return true; }
  void Create(CPaintManagerUI* manager) { m_pManager = manager; }

 private:
  CPaintManagerUI* m_pManager = nullptr;
  bool m_bIsShowShadow = false;
  bool m_bIsDisableShadow = false;
  int m_nSize = 0;
  CDuiString m_sShadowImage;
  RECT m_rcShadowCorner;
  DWORD m_dwColor = 0;
};

}  // namespace DuiLib
