// The result window's picture: the recognised picture as its background, a red
// box around every block, the hovered block's number and fill, and the selected
// block's fill. It reports hovering, selection and drags to its message window.
#pragma once

#include <vector>

#include "DuiLib/UIlib.h"
#include "ocrclient/PubData.h"

class CButtonUser : public DuiLib::CButtonUI {
 public:
  ~CButtonUser() override = default;
  const wchar_t* GetClass() const override { return L"ButtonUserUI"; }
  void DoEvent(DuiLib::TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, DuiLib::CControlUI* stopControl = nullptr) override;

  // The block's box at the current zoom, relative to the control.
  RECT ScaledBox(int index) const;
  // A new zoom: the selected block's fill is scaled with it, and the hovered
  // block's number, which marked the old place, goes until the mouse moves.
  void SetZoom(double factor);
  // Number (1-based) of the last block containing the point relative to the control, 0 for none.
  int BlockAt(POINT relative, bool firstMatch) const;

  std::vector<tagScShape> blocks;
  double zoom = 1.0;
  HWND messageWindow = nullptr;
  DuiLib::CDuiString label;
  int labelX = 50;
  int labelY = 50;
  bool hoverFill = false;
  RECT hoveredBox{};
  RECT homeRect{};
  bool selected = false;
  int selectedNumber = -1;
  RECT selectedBox{};
  bool dragging = false;
  POINT lastDrag{};

 private:
  void Hover(POINT relative);
};
