// Pressable controls: the button (normal, hot, pushed and disabled looks), the
// option (a button that stays selected, alone or within a group) and the fade
// button (its hot look fades in and out).
#pragma once

#include "DuiLib/Label.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  // Callers compare this text exactly, as DirectionOfLayout does for layouts, so changing it
  // changes behaviour elsewhere.
  const wchar_t* GetClass() const override { return L"ButtonUI"; }
  // The result is an untyped pointer: the caller must cast it to the very type that the requested
  // name stands for.
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  bool Activate() override;
  // The default argument comes from the static type of the pointer, not the object, so overrides
  // must repeat the same default.
  void SetEnabled(bool enable = true) override;
  void DoEvent(TEventUI& event) override;

  CDuiString GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const wchar_t* image);
  CDuiString GetHotImage() const { return m_sHotImage; }
  void SetHotImage(const wchar_t* image);
  CDuiString GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(const wchar_t* image);
  CDuiString GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(const wchar_t* image);
  CDuiString GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(const wchar_t* image);
  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetHotTextColor(DWORD color);
  DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
  void SetPushedTextColor(DWORD color);
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  void SetHotBkColor(DWORD color);

  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // Colour and image are separate virtual steps: COptionUI overrides both, while CFadeButtonUI
  // replaces only the image and keeps this background.
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;

 protected:
  DWORD CurrentTextColor() const override;
  bool InEditMode() const;

  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sDisabledImage;
  CDuiString m_sFocusedImage;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwHotBkColor = 0;
};

class COptionUI : public CButtonUI {
 public:
  // Containers hold their children as CControlUI pointers; the virtual base destructor is what
  // makes deleting through one reach this cleanup.
  ~COptionUI() override;
  const wchar_t* GetClass() const override { return L"OptionUI"; }
  void* GetInterface(const wchar_t* name) override;

  bool Activate() override;
  CDuiString GetGroup() const { return m_sGroupName; }
  void SetGroup(const wchar_t* group);
  bool IsSelected() const { return m_bSelected; }
  // Selecting one option of a group unselects the others; the newly selected
  // option sends "selectchanged", an option that loses its selection "unselected".
  virtual void Selected(bool selected, bool triggerEvent = true);

  CDuiString GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(const wchar_t* image);
  CDuiString GetSelectedHotImage() const { return m_sSelectedHotImage; }
  void SetSelectedHotImage(const wchar_t* image);
  DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
  void SetSelectedTextColor(DWORD color);
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedBkColor(DWORD color);

  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;

 protected:
  DWORD CurrentTextColor() const override;

  // Change it through Selected: writing the field directly would leave the group's other options
  // selected and send no notification.
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedBkColor = 0;
};

// Keeps the fade as a level and a direction, so that painting can show the current level while
// events change it.
class CFadeButtonUI : public CButtonUI {
 public:
  ~CFadeButtonUI() override;
  const wchar_t* GetClass() const override { return L"FadeButtonUI"; }
  void* GetInterface(const wchar_t* name) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(HDC hDC) override;
  // How far the hot look has faded in, 0 to 255.
  BYTE GetFadeAlpha() const { return m_bFadeAlpha; }

 private:
  // A subclass that runs a timer of its own needs a different value, or its ticks could not be
  // told from the fade's.
  enum { kFadeTimerId = 0x4641 };
  // A BYTE wraps instead of stopping at the ends: 250 + 10 would be stored as 4. Steps have to be
  // limited in a wider type before they are assigned.
  BYTE m_bFadeAlpha = 0;
  // The level alone does not tell the direction, as 128 may be on its way up or down.
  bool m_bFadingIn = false;
};

}  // namespace DuiLib
