// Controls that show text: the one-line label and the word-wrapping text.
#pragma once

#include "DuiLib/Control.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
 public:
  const wchar_t* GetClass() const override { return L"LabelUI"; }
  void* GetInterface(const wchar_t* name) override;
  void PaintText(HDC hDC) override;
  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

 protected:
  // The colour text is drawn in for the control's state.
  virtual DWORD CurrentTextColor() const;
  bool m_bAutoCalcWidth = false;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI() { m_uTextStyle = DT_WORDBREAK; }
  const wchar_t* GetClass() const override { return L"TextUI"; }
  void* GetInterface(const wchar_t* name) override;
};

}  // namespace DuiLib
