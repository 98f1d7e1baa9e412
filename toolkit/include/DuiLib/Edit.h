// Text input: the one-line edit (digits only, password, read-only, length
// limit, prompt text) and the multi-line rich edit with word wrap and scroll
// bars. Both notify "textchanged" when the user changes their text; the rich
// edit only while ENM_CHANGE is in its event mask.
#pragma once

#include <memory>

#include "DuiLib/Container.h"
#include "DuiLib/Label.h"

namespace DuiLib {

class TextEditor;

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  const wchar_t* GetClass() const override { return L"EditUI"; }
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  CDuiString GetText() const override;
  void SetText(const wchar_t* text) override;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetNumberOnly(bool numberOnly);
  bool IsNumberOnly() const;
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const { return m_cPasswordChar; }
  void SetMaxChar(int maxChars);
  int GetMaxChar() const;
  void SetPromptText(const wchar_t* text) { m_sPromptText = text; Invalidate(); }
  CDuiString GetPromptText() const { return m_sPromptText; }
  void SetSel(long start, long end);
  void SetSelAll();
  void SetReplaceSel(const wchar_t* text);
  CDuiString GetSelText() const;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintText(HDC hDC) override;

 private:
  RECT TextArea() const;
  POINT TextOrigin(cairo_t* cr) const;  // where the text's top-left is drawn
  void KeepCaretVisible();
  void TellInputMethod(cairo_t* cr);
  void Changed();
  std::unique_ptr<TextEditor> m_editor;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  wchar_t m_cPasswordChar = L'*';
  CDuiString m_sPromptText;
  DWORD m_dwPromptTextColor = 0xFFA0A0A0;
  bool m_bSelecting = false;
  int m_nScrollX = 0;
};

class CRichEditUI : public CContainerUI {
 public:
  CRichEditUI();
  ~CRichEditUI() override;
  const wchar_t* GetClass() const override { return L"RichEditUI"; }
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  CDuiString GetText() const override;
  void SetText(const wchar_t* text) override;
  long GetTextLength() const;
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsWordWrap() const { return m_bWordWrap; }
  void SetWordWrap(bool wordWrap);
  bool IsMultiLine() const;
  void SetMultiLine(bool multiLine);
  bool IsWantReturn() const { return m_bWantReturn; }
  void SetWantReturn(bool wantReturn) { m_bWantReturn = wantReturn; }
  DWORD GetEventMask() const { return m_dwEventMask; }
  DWORD SetEventMask(DWORD mask);
  // (0, -1) selects all; positions are characters.
  void SetSel(long start, long end);
  int SetSelAll();
  void GetSel(long& start, long& end) const;
  CDuiString GetSelText() const;
  void ReplaceSel(const wchar_t* text, bool canUndo = false);
  void SetLimitText(int maxChars);
  void EndDown();
  void HomeUp();

  SIZE EstimateSize(SIZE available) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintText(HDC hDC) override;
  // Paragraph layouts made for the text so far: made when a paragraph is first shown or
  // asked about after a change, never again at a paint.
  int GetLayoutCount() const;
  // Pixel height of the text as laid out at the control's width since its last
  // layout or change, without the text padding.
  int GetContentHeight() const { return m_nContentHeight; }

 private:
  RECT TextArea() const;
  int WrapWidth() const;
  void UpdateScroll();
  void KeepCaretVisible();
  void TellInputMethod(cairo_t* cr);
  void Changed();
  std::unique_ptr<TextEditor> m_editor;
  bool m_bReadOnly = false;
  bool m_bWordWrap = false;
  bool m_bWantReturn = true;
  DWORD m_dwEventMask = 0;
  bool m_bSelecting = false;
  int m_nContentHeight = 0;
  CDuiString m_sPromptText;  // shown while the edit is empty and has no focus
  DWORD m_dwPromptTextColor = 0xFFA0A0A0;
};

}  // namespace DuiLib
