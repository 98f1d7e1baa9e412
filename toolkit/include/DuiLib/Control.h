// The base of every control: position and layout hints, texts, colours,
// images, state, events and painting. Sizes given by attributes are kept in
// 96-DPI units and scaled by the window's DPI when the layout reads them.
#pragma once

#include <map>

#include "DuiLib/DuiString.h"
#include "DuiLib/Render.h"
#include "DuiLib/UIDefine.h"

namespace DuiLib {

class CPaintManagerUI;
class CContainerUI;

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();

  virtual CDuiString GetName() const { return m_sName; }
  virtual void SetName(const wchar_t* name) { m_sName = name; }
  // Class names ("ButtonUI") and interface names ("Button"), compared without regard to case.
  virtual const wchar_t* GetClass() const { return L"ControlUI"; }
  virtual void* GetInterface(const wchar_t* name);
  virtual UINT GetControlFlags() const { return 0; }

  virtual bool Activate();
  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const { return m_pParent; }

  // Text.
  virtual CDuiString GetText() const { return m_sText; }
  virtual void SetText(const wchar_t* text);

  // Colours and images.
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD color);
  CDuiString GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const wchar_t* image);
  int GetBorderSize() const;
  void SetBorderSize(int size);
  SIZE GetBorderRound() const;
  void SetBorderRound(SIZE round);
  bool DrawImage(HDC hDC, TDrawInfo& drawInfo);
  bool DrawImage(HDC hDC, const wchar_t* image, const wchar_t* modify = nullptr);

  // Position: GetPos is the rectangle in window pixels after layout.
  virtual const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  virtual int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  virtual int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  virtual int GetX() const { return m_rcItem.left; }
  virtual int GetY() const { return m_rcItem.top; }
  virtual RECT GetPadding() const;  // scaled
  virtual void SetPadding(RECT padding);  // 96-DPI units
  virtual SIZE GetFixedXY() const;  // scaled float offset
  virtual void SetFixedXY(SIZE xy);
  virtual int GetFixedWidth() const;  // scaled; 0 = stretch
  virtual void SetFixedWidth(int width);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int height);
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int width);
  virtual int GetMaxWidth() const;
  virtual void SetMaxWidth(int width);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int height);
  virtual int GetMaxHeight() const;
  virtual void SetMaxHeight(int height);
  // The float position relative to the parent's rectangle, unscaled.
  RECT GetFloatPos() const { return m_rcFloat; }
  // Where code last put a float control, in pixels relative to the parent;
  // false when the skin's pos rules.
  bool GetFloatPixels(RECT& out) const {
    out = m_rcFloatPixels;
    return m_bFloatPixels;
  }
  // The size a layout should give this control inside the available room.
  virtual SIZE EstimateSize(SIZE available);

  // Tool tip, cursor, user data.
  virtual CDuiString GetToolTip() const { return m_sToolTip; }
  virtual void SetToolTip(const wchar_t* text) { m_sToolTip = text; }
  virtual CDuiString GetUserData() const { return m_sUserData; }
  virtual void SetUserData(const wchar_t* text) { m_sUserData = text; }
  virtual UINT_PTR GetTag() const { return m_pTag; }
  virtual void SetTag(UINT_PTR tag) { m_pTag = tag; }
  int GetCursor() const { return m_nCursor; }
  void SetCursor(int cursorId) { m_nCursor = cursorId; }

  // State.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enable = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enable = true);
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool enable = true);
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool isFloat = true);
  bool IsContextMenuUsed() const { return m_bMenuUsed; }
  void SetContextMenuUsed(bool used) { m_bMenuUsed = used; }

  virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();

  virtual void Init();
  virtual void DoInit() {}
  virtual void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);

  // Sets one attribute; a name the control does not know is reported to the
  // builder that is running (if any) and otherwise ignored.
  virtual void SetAttribute(const wchar_t* name, const wchar_t* value);
  // Applies a list of the form  name="value" name2="value2".
  void ApplyAttributeList(const wchar_t* list);

  // Painting.
  virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr);
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC);
  virtual void PaintText(HDC hDC);
  virtual void PaintBorder(HDC hDC);
  virtual void DoPostPaint(HDC hDC, const RECT& rcPaint);

  // Layout-editing mode data, read by the extension that implements the mode.
  bool GetShowLine() const { return m_bShowLine; }
  void SetShowLine(bool show) { m_bShowLine = show; }
  void ShwoLineColor(unsigned long color) { m_dwShowLineColor = static_cast<DWORD>(color); }
  DWORD GetShowLineColor() const { return m_dwShowLineColor; }
  UINT GetState() const { return m_uButtonState; }
  void SetState(UINT state) { m_uButtonState = state; }

  // Font and text styling shared by every control that draws text.
  int GetFont() const { return m_iFont; }
  void SetFont(int font);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetDisabledTextColor(DWORD color);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextStyle(UINT style);
  RECT GetTextPadding() const;  // scaled
  void SetTextPadding(RECT padding);

 protected:
  // Scales a 96-DPI value by the window's DPI.
  int Scale(int value) const;
  RECT Scale(RECT rc) const;
  void SendNotify(const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  UINT_PTR m_pTag = 0;
  bool m_bUpdateNeeded = true;
  bool m_bMenuUsed = false;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bSetPos = false;  // guards SetPos against re-entry from NeedParentUpdate
  RECT m_rcItem;
  RECT m_rcPadding;
  RECT m_rcFloat;
  RECT m_rcFloatPixels;
  bool m_bFloatPixels = false;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  RECT m_rcPaint;
  DWORD m_dwBackColor = 0;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  int m_nBorderSize = 0;
  SIZE m_cxyBorderRound;
  CDuiString m_sBkImage;
  int m_nCursor = 0;  // 0 arrow; otherwise an IDC_ value
  UINT m_uButtonState = 0;
  int m_iFont = -1;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  bool m_bShowLine = false;
  DWORD m_dwShowLineColor = 0xFFFF0000;
};

}  // namespace DuiLib
