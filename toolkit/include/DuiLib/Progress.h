// Value controls: the progress bar and the slider (a progress bar with a
// thumb that the user drags; "valuechanged" when its value changes, and while
// dragging too when sendmove is set).
#pragma once

#include "DuiLib/Label.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }
  const wchar_t* GetClass() const override { return L"ProgressUI"; }
  void* GetInterface(const wchar_t* name) override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true) { m_bHorizontal = horizontal; Invalidate(); }
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int value);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int value);
  int GetValue() const { return m_nValue; }
  void SetValue(int value);
  CDuiString GetForeImage() const { return m_sForeImage; }
  void SetForeImage(const wchar_t* image) { m_sForeImage = image; Invalidate(); }

  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintStatusImage(HDC hDC) override;

 protected:
  // The filled part of the bar for the current value.
  RECT FilledRect() const;

  bool m_bHorizontal = true;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  CDuiString m_sForeImage;
  DWORD m_dwForeColor = 0xFF2E89E8;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  const wchar_t* GetClass() const override { return L"SliderUI"; }
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step) { m_nStep = step > 0 ? step : 1; }
  void SetThumbSize(SIZE size) { m_szThumb = size; }
  RECT GetThumbRect() const;
  void SetCanSendMove(bool send) { m_bSendMove = send; }
  bool GetCanSendMove() const { return m_bSendMove; }

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  int ValueAt(POINT pt) const;
  // Sets the value and says so when it changed.
  void ChangeTo(int value);

  int m_nStep = 1;
  SIZE m_szThumb{10, 10};
  bool m_bSendMove = false;
  CDuiString m_sThumbImage;
  CDuiString m_sThumbHotImage;
  CDuiString m_sThumbPushedImage;
  DWORD m_dwThumbColor = 0xFF2E89E8;
};

}  // namespace DuiLib
