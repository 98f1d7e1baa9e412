// The mode's hooks into every control's events and painting.
#pragma once

#include "DuiLib/UIlib.h"

namespace LayoutEdit {

class LayoutEditExtension : public DuiLib::IControlExtensionUI {
 public:
  bool OnEvent(DuiLib::CControlUI* control, DuiLib::TEventUI& event) override;
  void OnPaintBorder(DuiLib::CControlUI* control, HDC hDC) override;
  void OnPostPaint(DuiLib::CControlUI* control, HDC hDC, const RECT& rcPaint) override;

  // What a drag keeps from its start until the drop. A button clears the
  // toolkit's captured bit on its own release before the mode sees it, so the
  // mode keeps its own record of the controls being dragged.
  struct Drag {
    RECT startRect;
    RECT dragRect;
    POINT startPoint;
  };

 private:

  static bool IsActive(DuiLib::CControlUI* control);
  bool ToggleMark(DuiLib::CControlUI* control);
  void SendPopWindow(DuiLib::CControlUI* control, const DuiLib::TEventUI& event);
  void BeginDrag(DuiLib::CControlUI* control, POINT mouse);
  bool MoveDrag(DuiLib::CControlUI* control, Drag& drag, POINT mouse);
  bool Drop(DuiLib::CControlUI* control);
};

}  // namespace LayoutEdit
