// The base of every skin window: builds the window's controls from its skin
// file at creation, routes notifications ("click" to OnClick), answers the
// caption and resize-border hit tests and the minimum size from the skin, swaps
// the skin's "maxbtn" and "restorebtn" as the window is maximised and restored,
// and closes on Esc.
#pragma once

#include "DuiLib/PaintManager.h"
#include "DuiLib/WindowWnd.h"

namespace DuiLib {

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override = default;

  virtual void InitWindow() {}
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;
  virtual void OnClick(TNotifyUI& msg) {}
  CControlUI* CreateControl(const wchar_t* pstrClass) override { return nullptr; }
  UINT GetClassStyle() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  CPaintManagerUI* GetPaintManager() { return &m_pm; }
  // Why the skin could not be built (empty when it was).
  const CDuiString& GetSkinError() const { return m_sSkinError; }

 protected:
  virtual CDuiString GetSkinFolder() { return CDuiString(); }
  virtual CDuiString GetSkinFile() = 0;
  // Esc closes the window (IDOK); Return does nothing. True when the key was used.
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  CPaintManagerUI m_pm;
  CDuiString m_sSkinError;

 private:
  bool m_zoomedShown = false;  // the maximise buttons show the maximised state
};

}  // namespace DuiLib
