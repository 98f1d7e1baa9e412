// Events that reach a control's DoEvent, notifications that reach a window's
// Notify, the control flags and the interfaces a window implements.
#pragma once

#include "DuiLib/DuiString.h"
#include "platform/wintypes.h"

namespace DuiLib {

class CControlUI;

enum EventTypeUI {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

// Control flags (GetControlFlags).
#define UIFLAG_TABSTOP 0x00000001
#define UIFLAG_SETCURSOR 0x00000002
#define UIFLAG_WANTRETURN 0x00000004

// FindControl flags.
#define UIFIND_ALL 0x00000000
#define UIFIND_VISIBLE 0x00000001
#define UIFIND_ENABLED 0x00000002
#define UIFIND_HITTEST 0x00000004
#define UIFIND_UPDATETEST 0x00000008
#define UIFIND_TOP_FIRST 0x00000010
#define UIFIND_ME_FIRST 0x80000000

// Control states.
#define UISTATE_FOCUSED 0x00000001
#define UISTATE_SELECTED 0x00000002
#define UISTATE_DISABLED 0x00000004
#define UISTATE_HOT 0x00000008
#define UISTATE_PUSHED 0x00000010
#define UISTATE_READONLY 0x00000020
#define UISTATE_CAPTURED 0x00000040

// Notification names.
#define DUI_MSGTYPE_CLICK L"click"
#define DUI_MSGTYPE_SELECTCHANGED L"selectchanged"
#define DUI_MSGTYPE_UNSELECTED L"unselected"
#define DUI_MSGTYPE_ITEMSELECT L"itemselect"
#define DUI_MSGTYPE_ITEMCLICK L"itemclick"
#define DUI_MSGTYPE_VALUECHANGED L"valuechanged"
#define DUI_MSGTYPE_TEXTCHANGED L"textchanged"
#define DUI_MSGTYPE_RETURN L"return"
#define DUI_MSGTYPE_TIMER L"timer"
#define DUI_MSGTYPE_MENU L"menu"
#define DUI_MSGTYPE_WINDOWINIT L"windowinit"
#define DUI_MSGTYPE_SETFOCUS L"setfocus"
#define DUI_MSGTYPE_KILLFOCUS L"killfocus"
#define DUI_MSGTYPE_TABSELECT L"tabselect"
#define DUI_MSGTYPE_SCROLL L"scroll"

// Wheel direction in a scroll-wheel event's wParam (low word), as scroll bars name it.
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#endif

// Rich edit event mask bit that turns on "textchanged" notifications.
#ifndef ENM_CHANGE
#define ENM_CHANGE 0x00000001
#endif

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  wchar_t chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // Makes the control for a tag the toolkit does not know; null leaves the tag unknown.
  virtual CControlUI* CreateControl(const wchar_t* pstrClass) = 0;
};

// Hooks for a build of the toolkit that adds behaviour to every control (the
// layout-editing mode). The toolkit calls them at fixed points; a hook that
// returns true from OnEvent ends the event there.
class IControlExtensionUI {
 public:
  virtual ~IControlExtensionUI() = default;
  virtual bool OnEvent(CControlUI* control, TEventUI& event) { return false; }
  virtual void OnPaintBorder(CControlUI* control, HDC hDC) {}
  virtual void OnPostPaint(CControlUI* control, HDC hDC, const RECT& rcPaint) {}
};

}  // namespace DuiLib
