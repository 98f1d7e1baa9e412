/*
 * Walks a laid-out control tree and collects one line of text for each layout fault. Faults makes
 * a Checker for the run, whose Check goes depth first from a control to its visible children and
 * adds to one shared list, so faults come out in tree order. The geometry is read from the
 * positions the controls already have, so the window must be laid out first. Saving a screenshot
 * is separate: it hands the rectangle to a Python script and reports that script's exit status.
 */
#include "LayoutCheck.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/codepage.h"

using DuiLib::CContainerUI;
using DuiLib::CControlUI;

namespace layout_check {
namespace {

// A rectangle with no width or no height, or with its edges reversed, counts as empty.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Owns one memory DC for the whole walk, used only to measure text. The manager is held by
// reference and must outlive the checker.
class Checker {
 public:
  explicit Checker(DuiLib::CPaintManagerUI& manager) : m_manager(manager), m_dc(CreateCompatibleDC(nullptr)) {}
  ~Checker() {
    if (m_dc) DeleteDC(m_dc);
  }

  // The faults of one control and, recursively, of its visible children.
  void Check(CControlUI* control) {
    const RECT box = control->GetPos();
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    // A list's rows scroll inside it: they are checked against the list's view only when they fit it.
    const bool scrolls = container && ((container->GetVerticalScrollBar() && container->GetVerticalScrollBar()->IsVisible()) ||
                                       (container->GetHorizontalScrollBar() && container->GetHorizontalScrollBar()->IsVisible()));
    // An empty control skips the size and text checks, but its children are still visited below.
    if (!Empty(box)) {
      const int fixedWidth = control->GetFixedWidth(), fixedHeight = control->GetFixedHeight();
      // Zero or less means no fixed width. Only shrinking is a fault: a fixed width of 50 in a box
      // of 40 is reported, in a box of 60 it is not.
      if (fixedWidth > 0 && box.right - box.left < fixedWidth)
        faults.push_back(Describe(control) + " squeezed to width " + std::to_string(box.right - box.left) + " of " +
                         std::to_string(fixedWidth));
      if (fixedHeight > 0 && box.bottom - box.top < fixedHeight)
        faults.push_back(Describe(control) + " squeezed to height " + std::to_string(box.bottom - box.top) + " of " +
                         std::to_string(fixedHeight));
      CheckText(control);
    }
    if (!container) return;
    // A plain container lays every child over its whole area: its children are layers by design.
    const bool layers = std::wstring(control->GetClass()) == L"ContainerUI";
    // Holds the siblings accepted so far, so each pair is compared once, when the later one is
    // reached.
    std::vector<CControlUI*> placed;
    for (int i = 0; i < container->GetCount(); ++i) {
      CControlUI* child = container->GetItemAt(i);
      // Skips the child's whole subtree too, because the recursion is further down.
      if (!child->IsVisible()) continue;
      const RECT inner = child->GetPos();
      // Floating and empty children may lie anywhere and are not recorded for later overlap
      // checks, yet Check still descends into them.
      if (!child->IsFloat() && !Empty(inner)) {
        if (!scrolls && !Inside(inner, box))
          faults.push_back(Describe(child) + " " + Text(inner) + " lies outside its parent " + Describe(control) + " " +
                           Text(box));
        for (CControlUI* other : placed)
          if (!layers && Overlap(inner, other->GetPos())) faults.push_back(Describe(child) + " overlaps " + Describe(other));
        placed.push_back(child);
      }
      Check(child);
    }
  }

  std::vector<std::string> faults;

 private:
  // Single-line text must fit its control inside the text padding.
  void CheckText(CControlUI* control) {
    // Only non-empty labels are measured; edit controls are left out even if they also answer to
    // Label.
    if (control->GetText().IsEmpty() || !control->GetInterface(L"Label") || control->GetInterface(L"Edit") ||
        control->GetInterface(L"RichEdit"))
      return;
    const UINT style = control->GetTextStyle();
    // Text that may take several lines, or that is meant to end in an ellipsis, is not held to
    // this rule.
    if (!(style & DT_SINGLELINE) || (style & DT_END_ELLIPSIS)) return;
    const SIZE text = DuiLib::CRenderEngine::GetTextSize(m_dc, &m_manager, control->GetText().GetData(),
                                                         control->GetFont(), style);
    const RECT box = control->GetPos(), padding = control->GetTextPadding();
    // The room left for text: a box 100 wide with paddings of 10 and 5 leaves 85, so text 85 wide
    // passes and 86 is a fault.
    const int width = box.right - box.left - padding.left - padding.right;
    const int height = box.bottom - box.top - padding.top - padding.bottom;
    if (text.cx > width || text.cy > height)
      faults.push_back(Describe(control) + " cuts its text: " + std::to_string(text.cx) + "x" + std::to_string(text.cy) +
                       " in " + std::to_string(width) + "x" + std::to_string(height));
  }

  DuiLib::CPaintManagerUI& m_manager;
  HDC m_dc;
};

}  // namespace

std::string Describe(CControlUI* control) {
  std::string name = WideToUtf8(control->GetName().GetData());
  if (name.empty()) name = "<" + WideToUtf8(control->GetClass()) + " \"" + WideToUtf8(control->GetText().GetData()) + "\">";
  return name;
}

std::string Text(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  return out.str();
}

// Shared edges count as inside, so a child that fills its parent exactly passes.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// The comparisons are strict, so neighbours that only touch do not overlap: one ending at x = 10
// and one starting at x = 10 are fine.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A null root gives an empty list. The root itself is not compared with its own parent or
// siblings.
std::vector<std::string> Faults(DuiLib::CPaintManagerUI& manager, CControlUI* root) {
  Checker checker(manager);
  if (root) checker.Check(root);
  return checker.faults;
}

std::vector<std::string> Faults(DuiLib::CPaintManagerUI& manager) { return Faults(manager, manager.GetRoot()); }

bool SaveScreenArea(const RECT& area, const std::string& pngPath) {
  std::error_code ignored;
  // The error_code overload does not throw on a file system error, and a folder that already
  // exists is no error.
  std::filesystem::create_directories(std::filesystem::path(pngPath).parent_path(), ignored);
  // The script gets left, top, width and height, not four edges: {10,20,110,70} is passed as 10 20
  // 100 50.
  const std::string command = "/usr/bin/python3 '" ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py' '" + pngPath + "' " +
                              std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                              std::to_string(area.right - area.left) + " " + std::to_string(area.bottom - area.top);
  // Waits for the script to finish, so the picture can be used as soon as this returns true.
  return std::system(command.c_str()) == 0;
}

}  // namespace layout_check
