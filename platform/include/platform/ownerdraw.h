// Owner-drawn menu items and controls: the measure and draw messages with their
// records, and the size of a menu's check-mark area, which menu icons take.
#pragma once

#include "platform/wintypes.h"

#ifndef WM_DRAWITEM
#define WM_DRAWITEM 0x002B
#endif
#ifndef WM_MEASUREITEM
#define WM_MEASUREITEM 0x002C
#endif

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem;
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

#ifndef SM_CXMENUCHECK
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#endif

// The width and height of a menu's check-mark area in pixels: what
// GetSystemMetrics(SM_CXMENUCHECK / SM_CYMENUCHECK) gives, or the 96-DPI size of
// 16 where the window system does not know the metric.
int GetMenuCheckMarkWidth();
int GetMenuCheckMarkHeight();
