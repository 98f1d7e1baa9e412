// The file-open dialog, the folder dialog and the message box, and the one seam that
// shows them and popup menus. By default the dialogs are shown with zenity (cancelled
// when it is missing or there is no display) and popup menus are drawn by the window
// system; tests install a responder that answers each request without a screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/wintypes.h"

// ---- file-open dialog ------------------------------------------------------------
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEW {
  DWORD lStructSize = sizeof(OPENFILENAMEW);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCWSTR lpstrFilter = nullptr;  // pairs of display name and pattern, double-zero ended
  LPWSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;  // 1-based
  LPWSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;  // characters
  LPWSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCWSTR lpstrInitialDir = nullptr;
  LPCWSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCWSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCWSTR lpTemplateName = nullptr;
  void* pvReserved = nullptr;
  DWORD dwReserved = 0;
  DWORD FlagsEx = 0;
};
using OPENFILENAME = OPENFILENAMEW;
using LPOPENFILENAMEW = OPENFILENAMEW*;

// One file: lpstrFile holds its full path. Several (OFN_ALLOWMULTISELECT): the folder,
// a zero, each name followed by a zero, and a final zero; nFileOffset is the offset of
// the first name. A result that does not fit fails with FNERR_BUFFERTOOSMALL.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
inline BOOL GetOpenFileName(LPOPENFILENAMEW ofn) { return GetOpenFileNameW(ofn); }
DWORD CommDlgExtendedError();

// ---- folder dialog ------------------------------------------------------------------
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)

// A chosen folder is an item list holding its UTF-8 path; free it with ILFree (or
// CoTaskMemFree, which releases the same malloc'd block).
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using LPITEMIDLIST = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
// The callback hears BFFM_INITIALIZED before the dialog shows; sending the window it
// is given BFFM_SETSELECTIONW (wParam TRUE, lParam the wide path) chooses the folder
// the dialog opens on. Without one it opens on the home folder.
#define BFFM_INITIALIZED 1
#define BFFM_SETSELECTIONW (WM_USER + 103)
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOW {
  HWND hwndOwner = nullptr;
  PCIDLIST_ABSOLUTE pidlRoot = nullptr;
  LPWSTR pszDisplayName = nullptr;  // MAX_PATH characters
  LPCWSTR lpszTitle = nullptr;
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;
};
using BROWSEINFO = BROWSEINFOW;
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFOW* info) { return SHBrowseForFolderW(info); }
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);  // MAX_PATH characters
inline BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  return SHGetPathFromIDListW(list, path);
}
void ILFree(PIDLIST_ABSOLUTE list);

// ---- message box --------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxW(owner, text, caption, type);
}
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- the seam ------------------------------------------------------------------------
struct DialogRequest {
  enum class Kind { OpenFile, Folder, MessageBox, PopupMenu };
  struct MenuItem {
    UINT id = 0;
    std::wstring text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    HBITMAP bitmap = nullptr;  // the item's picture (MIIM_BITMAP), drawn before its text
  };
  Kind kind = Kind::MessageBox;
  HWND owner = nullptr;
  std::wstring title;  // dialog title or message box caption
  std::wstring text;   // message box text
  UINT flags = 0;      // OFN_, BIF_, MB_ or TPM_ flags as given
  std::vector<std::pair<std::wstring, std::wstring>> filters;  // name, patterns
  int filterIndex = 1;
  bool multiSelect = false;
  std::vector<MenuItem> menuItems;  // flattened; submenus are not shown
  POINT point;                      // popup menu position on the screen
  std::wstring folder;              // the folder a folder dialog opens on
};
struct DialogAnswer {
  // Open file: chosen files (full wide paths; several share one folder).
  // Folder: one path. Message box: result = the IDxx of the button. Menu: result =
  // the command id, 0 for none. An empty answer means cancelled.
  std::vector<std::wstring> paths;
  int result = 0;
};
using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
// Installs the responder for every later dialog of the process; an empty one
// restores the default.
void SetDialogResponder(DialogResponder responder);
