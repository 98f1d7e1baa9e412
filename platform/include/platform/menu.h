// Menus: popup menus built item by item and shown with TrackPopupMenu, and the
// context menus the shell extension fills in. Showing goes through the dialog seam
// of "platform/dialogs.h", so tests choose the item.
#pragma once

#include "platform/wintypes.h"

// MF_STRING, MF_BYCOMMAND, MF_ENABLED and MF_UNCHECKED are all zero, so a test with & can never
// find them: each is the absence of its non-zero counterparts. MF_STRING | MF_GRAYED, for example,
// is just 1.
#define MF_STRING 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_BITMAP 0x00000004L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_OWNERDRAW 0x00000100L
#define MF_SEPARATOR 0x00000800L
// Changes how an item argument is read: a zero-based index with this flag, a command id without
// it.
#define MF_BYPOSITION 0x00000400L

// Bits for fMask in MENUITEMINFOW, naming the fields that take part in a call; MIIM_ID |
// MIIM_STATE (3) selects wID and fState.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100
#define MIM_STYLE 0x00000010
#define MNS_CHECKORBMP 0x04000000
// A marker with all bits set, not a real bitmap, so it must not be drawn from or given to
// DeleteObject.
#define HBMMENU_CALLBACK (reinterpret_cast<HBITMAP>(-1))

#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L

// A fresh record has its size filled in but an fMask of 0, which selects no field; set the mask
// along with the values.
struct MENUITEMINFOW {
  UINT cbSize = sizeof(MENUITEMINFOW);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPWSTR dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFO = MENUITEMINFOW;
struct MENUINFO {
  DWORD cbSize = sizeof(MENUINFO);
  DWORD fMask = 0;
  DWORD dwStyle = 0;
  UINT cyMax = 0;
  HBRUSH hbrBack = nullptr;
  DWORD dwContextHelpID = 0;
  ULONG_PTR dwMenuData = 0;
};

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, idOrSubmenu carries the submenu's HMENU cast to an integer, hence the
// pointer-sized type; otherwise it is the command id.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  return AppendMenuW(menu, flags, idOrSubmenu, text);
}
inline BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu,
                       LPCWSTR text) {
  return InsertMenuW(menu, position, flags, idOrSubmenu, text);
}
// In the Windows API this detaches a submenu and leaves it alive, while DeleteMenu destroys it
// too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// byPosition does the job of MF_BYPOSITION here, as there is no flags argument.
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
// Without TPM_RETURNCMD the chosen command is posted to the owner as WM_COMMAND
// (the call returns non-zero); with it the command id is returned (0: none).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved2);
