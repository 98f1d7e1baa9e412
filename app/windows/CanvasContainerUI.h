// The frame around a dragged capture selection: a thin outline with nine square
// handles, and the cursor shape of the handle under the mouse.
#pragma once

#include "DuiLib/UIlib.h"

class CCanvasContainerUI : public DuiLib::CContainerUI {
 public:
  static constexpr DWORD kFrameColour = 0xFF00AEFF;

  const wchar_t* GetClass() const override { return L"CanvasContainer"; }
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }
  void DoEvent(DuiLib::TEventUI& event) override;
  void PaintBorder(HDC hDC) override;
  // The handle the last cursor hit test found (see HitTestHandle).
  int GetHandleIndex() const { return m_handleIndex; }

 private:
  int m_handleIndex = -1;
};
