// The interfaces by which a file manager asks an in-process extension for its
// context-menu items: IShellExtInit hands over the selection, IContextMenu (and its
// successors, which add owner-drawn menu messages) inserts and runs the items.
#pragma once

#include "platform/com.h"
#include "platform/dataobject.h"
#include "platform/registry.h"

struct ITEMIDLIST;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

inline constexpr IID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IContextMenu2 = {0x000214F4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IContextMenu3 = {0xBCFCE0A0, 0xEC17, 0x11D0, {0x8D, 0x10, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x19}};

// QueryContextMenu flags.
#define CMF_NORMAL 0x00000000
#define CMF_DEFAULTONLY 0x00000001
#define CMF_VERBSONLY 0x00000002
#define CMF_EXPLORE 0x00000004
#define CMF_NOVERBS 0x00000008
#define CMF_CANRENAME 0x00000010
#define CMF_NODEFAULT 0x00000020
#define CMF_EXTENDEDVERBS 0x00000100

// GetCommandString types.
#define GCS_VERBA 0x00000000
#define GCS_HELPTEXTA 0x00000001
#define GCS_VALIDATEA 0x00000002
#define GCS_UNICODE 0x00000004
#define GCS_VERBW 0x00000004
#define GCS_HELPTEXTW 0x00000005
#define GCS_VALIDATEW 0x00000006

// CMINVOKECOMMANDINFO masks.
#define CMIC_MASK_HOTKEY 0x00000020
#define CMIC_MASK_ICON 0x00000010
#define CMIC_MASK_FLAG_NO_UI 0x00000400
#define CMIC_MASK_UNICODE 0x00004000
#define CMIC_MASK_NOASYNC 0x00000100
#define CMIC_MASK_PTINVOKE 0x20000000

// The verb is either text or a command offset from the first command id the
// handler was given (a pointer value below 0x10000, MAKEINTRESOURCEA(offset)).
struct CMINVOKECOMMANDINFO {
  DWORD cbSize = sizeof(CMINVOKECOMMANDINFO);
  DWORD fMask = 0;
  HWND hwnd = nullptr;
  LPCSTR lpVerb = nullptr;
  LPCSTR lpParameters = nullptr;
  LPCSTR lpDirectory = nullptr;
  int nShow = 0;
  DWORD dwHotKey = 0;
  HANDLE hIcon = nullptr;
};
using LPCMINVOKECOMMANDINFO = CMINVOKECOMMANDINFO*;

struct CMINVOKECOMMANDINFOEX : CMINVOKECOMMANDINFO {
  CMINVOKECOMMANDINFOEX() { cbSize = sizeof(CMINVOKECOMMANDINFOEX); }
  LPCSTR lpTitle = nullptr;
  LPCWSTR lpVerbW = nullptr;
  LPCWSTR lpParametersW = nullptr;
  LPCWSTR lpDirectoryW = nullptr;
  LPCWSTR lpTitleW = nullptr;
  POINT ptInvoke;
};

struct IShellExtInit : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY programKey) = 0;

 protected:
  ~IShellExtInit() = default;
};

struct IContextMenu : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                                     UINT flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name,
                                                     UINT nameLength) = 0;

 protected:
  ~IContextMenu() = default;
};

struct IContextMenu2 : IContextMenu {
  virtual HRESULT STDMETHODCALLTYPE HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IContextMenu2() = default;
};

struct IContextMenu3 : IContextMenu2 {
  virtual HRESULT STDMETHODCALLTYPE HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

 protected:
  ~IContextMenu3() = default;
};
