#include "LayoutEditExtension.h"

#include <map>

#include "platform/codepage.h"
#include "toolkit-ext/LayoutEditMode.h"
#include "toolkit-ext/LayoutGeometry.h"
#include "toolkit-ext/SkinFile.h"

using namespace DuiLib;

namespace LayoutEdit {

namespace {

// Controls live on their window's thread, so a drag is only ever seen from
// there; one record per thread keeps windows on different threads apart
// without a lock.
std::map<CControlUI*, LayoutEditExtension::Drag>& Drags() {
  static thread_local std::map<CControlUI*, LayoutEditExtension::Drag> drags;
  return drags;
}

bool Inside(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

std::wstring Wide(const std::string& text) { return MultiByteToWide(text, CP_UTF8); }

// Draw-text flags of a multi-line edit control: word-wrapped, vertically centred.
constexpr UINT kOffsetTextStyle = 0x2014;
constexpr int kOffsetTextFont = 1;

void DrawGuideLines(HDC hDC, const RECT& around, const RECT& root, DWORD color) {
  for (const RECT& line : GuideLines(around, root)) CRenderEngine::DrawLine(hDC, line, 1, color);
}

RECT RootRect(CPaintManagerUI* manager) {
  CControlUI* root = manager->GetRoot();
  return root ? root->GetPos() : RECT{0, 0, 0, 0};
}

// The room the children before `control` take in its layout, counted as the
// layout places them: with their trailing padding, and hidden and float
// children taking none. Counting otherwise makes the control jump on the
// first move of a drag.
int RoomBefore(CContainerUI* layout, CControlUI* control, StackDirection direction) {
  int room = 0;
  int gap = layout->GetChildPadding();
  for (int i = 0; i < layout->GetCount(); ++i) {
    CControlUI* child = layout->GetItemAt(i);
    if (child == control) break;
    if (!child->IsVisible() || child->IsFloat()) continue;
    RECT padding = child->GetPadding();
    room += direction == StackDirection::Vertical ? padding.top + child->GetHeight() + padding.bottom + gap
                                                  : padding.left + child->GetWidth() + padding.right + gap;
  }
  return room;
}

// Skins hold sizes in 96-DPI units that the toolkit scales by the window's
// DPI; the mode measures in window pixels, so its values are scaled back
// before they become attributes, or the control would jump at other scales.
int Unscaled(CControlUI* control, int pixels) { return control->GetManager()->GetDPIObj()->ScaleBack(pixels); }

std::string PosAttribute(CControlUI* control, int x, int y, int width, int height) {
  return FormatPos(Unscaled(control, x), Unscaled(control, y), Unscaled(control, width), Unscaled(control, height));
}

std::string PaddingAttribute(CControlUI* control, int left, int top) {
  return FormatPadding(Unscaled(control, left), Unscaled(control, top));
}

}  // namespace

bool LayoutEditExtension::IsActive(CControlUI* control) {
  CPaintManagerUI* manager = control->GetManager();
  return manager && manager->GetShowLine() && control->GetShowLine();
}

bool LayoutEditExtension::OnEvent(CControlUI* control, TEventUI& event) {
  CPaintManagerUI* manager = control->GetManager();
  if (!manager || !manager->GetShowLine()) return false;
  if (event.Type == UIEVENT_RBUTTONUP && Inside(control->GetPos(), event.ptMouse) && ToggleMark(control)) return true;

  auto& drags = Drags();
  auto drag = drags.find(control);
  if (!IsActive(control)) {
    // Unmarked while dragged: let go without writing anything.
    if (drag != drags.end() && event.Type == UIEVENT_BUTTONUP) {
      drags.erase(drag);
      control->SetState(control->GetState() & ~UISTATE_CAPTURED);
      manager->RemovePostPaint(control);
      manager->Invalidate();
    }
    return false;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      SendPopWindow(control, event);
      return false;
    case UIEVENT_BUTTONDOWN:
      if (!control->IsEnabled() || !Inside(control->GetPos(), event.ptMouse)) return false;
      BeginDrag(control, event.ptMouse);
      return true;
    case UIEVENT_MOUSEMOVE:
      // The captured bit as well: a record left by a control that went away
      // mid-drag never moves another one that took its place.
      return drag != drags.end() && (control->GetState() & UISTATE_CAPTURED) &&
             MoveDrag(control, drag->second, event.ptMouse);
    case UIEVENT_BUTTONUP:
      return drag != drags.end() && Drop(control);
    default:
      return false;
  }
}

bool LayoutEditExtension::ToggleMark(CControlUI* control) {
  bool marked = !control->GetShowLine();
  control->SetShowLine(marked);
  control->NeedParentUpdate();
  control->Invalidate();
  if (marked) return false;  // the next drop writes showline
  CPaintManagerUI* manager = control->GetManager();
  SkinFile skin;
  if (!skin.Load(manager->GetXmlPath().GetData(), CPaintManagerUI::GetResourcePath().GetData())) return true;
  TiXmlElement* element = skin.FindControl(control->GetName().GetData());
  if (!element) return true;
  element->RemoveAttribute("showline");
  skin.Save();
  return false;
}

void LayoutEditExtension::SendPopWindow(CControlUI* control, const TEventUI& event) {
  // The string lives only while the notification is handled.
  CDuiString name = control->GetName();
  control->GetManager()->SendNotify(control, L"popwnd", reinterpret_cast<WPARAM>(&name), event.lParam, false);
}

void LayoutEditExtension::BeginDrag(CControlUI* control, POINT mouse) {
  control->SetState(control->GetState() | UISTATE_CAPTURED);
  // One mouse, one drag: whatever an earlier drag left behind goes.
  Drags().clear();
  Drags()[control] = Drag{control->GetPos(), control->GetPos(), mouse};
  control->GetManager()->AddPostPaint(control);
  control->GetManager()->Invalidate();
}

bool LayoutEditExtension::MoveDrag(CControlUI* control, Drag& drag, POINT mouse) {
  CControlUI* parent = control->GetParent();
  if (!parent) return true;
  CPaintManagerUI* manager = control->GetManager();
  RECT moved = MovedRect(drag.startRect, drag.startPoint, mouse);
  int width = control->GetWidth();
  int height = control->GetHeight();
  DragPlacement place;
  if (control->IsFloat()) {
    place = PlaceFloat(moved, parent->GetPos());
    control->SetAttribute(L"pos", Wide(PosAttribute(control, place.x, place.y, width, height)).c_str());
  } else {
    auto* layout = static_cast<CContainerUI*>(parent->GetInterface(L"Container"));
    StackDirection direction = DirectionOfLayout(parent->GetClass());
    RECT inset = layout ? layout->GetInset() : RECT{0, 0, 0, 0};
    int before = layout ? RoomBefore(layout, control, direction) : 0;
    place = PlaceInLayout(moved, parent->GetPos(), inset, before, direction);
    control->SetAttribute(L"padding", Wide(PaddingAttribute(control, place.x, place.y)).c_str());
  }
  // Lay the parent out now, so the overlay and a drop right after see where
  // the control went, with or without a window.
  parent->SetPos(parent->GetPos(), false);
  drag.dragRect = place.corrected ? control->GetPos() : moved;
  manager->Invalidate();
  return false;
}

bool LayoutEditExtension::Drop(CControlUI* control) {
  CPaintManagerUI* manager = control->GetManager();
  Drags().erase(control);
  control->SetState(control->GetState() & ~UISTATE_CAPTURED);
  manager->Invalidate();
  manager->RemovePostPaint(control);
  control->NeedParentUpdate();

  SkinFile skin;
  if (!skin.Load(manager->GetXmlPath().GetData(), CPaintManagerUI::GetResourcePath().GetData())) return true;
  TiXmlElement* element = skin.FindControl(control->GetName().GetData());
  if (!element) return true;
  CControlUI* parent = control->GetParent();
  if (control->IsFloat()) {
    if (!parent) return true;
    const RECT& rc = control->GetPos();
    const RECT& p = parent->GetPos();
    element->SetAttribute("pos",
                          PosAttribute(control, rc.left - p.left, rc.top - p.top, rc.right - rc.left, rc.bottom - rc.top));
  } else {
    RECT padding = control->GetPadding();
    element->SetAttribute("padding", PaddingAttribute(control, padding.left, padding.top));
  }
  element->SetAttribute("showline", "true");
  for (CControlUI* ancestor = parent; ancestor; ancestor = ancestor->GetParent()) {
    if (!ancestor->GetShowLine()) continue;
    if (TiXmlElement* marked = skin.FindControl(ancestor->GetName().GetData())) marked->SetAttribute("showline", "true");
  }
  return !skin.Save();
}

void LayoutEditExtension::OnPaintBorder(CControlUI* control, HDC hDC) {
  if (!IsActive(control)) return;
  DrawGuideLines(hDC, control->GetPos(), RootRect(control->GetManager()), control->GetShowLineColor());
}

void LayoutEditExtension::OnPostPaint(CControlUI* control, HDC hDC, const RECT&) {
  auto& drags = Drags();
  auto drag = drags.find(control);
  if (drag == drags.end()) return;
  CPaintManagerUI* manager = control->GetManager();
  RECT root = RootRect(manager);
  const RECT& shown = drag->second.dragRect;
  DrawGuideLines(hDC, shown, root, control->GetShowLineColor());
  CControlUI* parent = control->GetParent();
  if (!parent) return;
  RECT box = OffsetTextBox(shown, control->GetHeight());
  std::wstring text = OffsetText(shown, root, parent->GetPos());
  CRenderEngine::DrawText(hDC, manager, box, text.c_str(), control->GetShowLineColor(), kOffsetTextFont,
                          kOffsetTextStyle);
}

void InstallLayoutEditMode() {
  static LayoutEditExtension extension;
  CPaintManagerUI::SetDefaultControlExtension(&extension);
}

}  // namespace LayoutEdit
