// The layout-editing mode of the toolkit build Helmclient carries: when a
// skin's Window element says showline="true", every control marked with
// showline="true" shows guide lines along its edges, can be dragged with the
// left button (its pos or padding follows the mouse, its offsets are shown)
// and, when dropped, has its new position written into the skin file the
// Window's xmlPath names. A right click marks or unmarks the innermost
// control; a double click sends the window "popwnd" with the control's name.
#pragma once

namespace LayoutEdit {

// Makes the mode available to every window of the process. Windows whose
// skin does not switch it on behave as before. Safe to call more than once.
void InstallLayoutEditMode();

}  // namespace LayoutEdit
