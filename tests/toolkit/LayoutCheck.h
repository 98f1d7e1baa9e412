// What every gallery test checks in a window laid out as a person sees it: no
// control lies outside its parent, overlaps a sibling (unless the skin floats it
// or a plain container stacks it), is squeezed below its fixed size or cuts its
// single line of text; and the screenshot each gallery keeps of it.
#pragma once

#include <string>
#include <vector>

#include "DuiLib/UIlib.h"
#include "platform/win32.h"

namespace layout_check {

// One line for each fault of the window's visible controls, naming the control.
std::vector<std::string> Faults(DuiLib::CPaintManagerUI& manager);

// The faults of the controls under one control, for a part of a window.
std::vector<std::string> Faults(DuiLib::CPaintManagerUI& manager, DuiLib::CControlUI* root);

// A control's name, or its class and text when it has none.
std::string Describe(DuiLib::CControlUI* control);
std::string Text(const RECT& rect);

bool Inside(const RECT& inner, const RECT& outer);
bool Overlap(const RECT& a, const RECT& b);

// Saves what the X server shows in the rectangle (screen coordinates) as a PNG,
// through another X client; true when the file was written.
bool SaveScreenArea(const RECT& area, const std::string& pngPath);

}  // namespace layout_check
