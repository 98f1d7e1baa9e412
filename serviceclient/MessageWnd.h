// The one window class of the service client's notices: the exit confirmation, the
// about window, the copyright notice, the upgrade windows, plain messages and the
// restart notice, each a skin layout chosen by its kind string.
#pragma once

#include <map>
#include <string>

#include "DuiLib/ClickTable.h"
#include "DuiLib/UIlib.h"
#include "platform/message.h"

namespace Talk2Svr {

class CTalk2Svr;

// wParam: percent done of the upgrade; the window's progress bar follows it.
constexpr UINT WM_UPGRADE_PROGRESS = WM_USER + 97;
// Sent by the upgrade thread to the upgrade window: wParam 1 makes its buttons ignore
// the mouse, 0 gives the mouse back; lParam 1 hides the window, 2 says the upgrade failed.
constexpr UINT WM_UPGRADE_STATE = WM_USER + 98;

class CMessageWnd : public DuiLib::WindowImplBase {
 public:
  CMessageWnd(const DuiLib::CDuiString& title, const DuiLib::CDuiString& secondText, const DuiLib::CDuiString& okCaption,
              const DuiLib::CDuiString& cancelCaption, CTalk2Svr* owner, const DuiLib::CDuiString& kind, bool restart);

  const wchar_t* GetWindowClassName() const override { return L"message_wnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  ~CMessageWnd() override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  void Notify(DuiLib::TNotifyUI& msg) override { WindowImplBase::Notify(msg); }

  // For the upgrade thread and for tests.
  CTalk2Svr* Owner() const { return owner_; }
  DuiLib::CPaintManagerUI& PaintManager() { return m_pm; }

  // Closes the restart notice's owner process: the host program ends here.
  static bool TerminateHostProcess(HWND host);

 private:
  // Control names in any case.
  static const DuiLib::ClickTable<CMessageWnd, DuiLib::NameLessIgnoringCase>& ClickHandlers();

  void OnCloseOrCancel(DuiLib::TNotifyUI& msg);
  void OnConfirm(DuiLib::TNotifyUI& msg);
  void OnOk(DuiLib::TNotifyUI& msg);
  void OnWebSite(DuiLib::TNotifyUI& msg);
  void OnCopyRight(DuiLib::TNotifyUI& msg);
  void OnMore(DuiLib::TNotifyUI& msg);
  void OnLoad(DuiLib::TNotifyUI& msg);
  void OnUpGrade(DuiLib::TNotifyUI& msg);

  void RunRestartSequence();
  int MeasuredNotesHeight(int wrapWidth) const;
  // One line of text in the label's font, in 96-DPI units.
  SIZE MeasureLabelText(DuiLib::CControlUI* label, const std::wstring& text) const;
  static void SetTextOrHide(DuiLib::CControlUI* control, const DuiLib::CDuiString& text);
  bool IsKind(const wchar_t* kind) const;

  DuiLib::CDuiString title_;
  DuiLib::CDuiString secondText_;
  DuiLib::CDuiString okCaption_;
  DuiLib::CDuiString cancelCaption_;
  CTalk2Svr* owner_ = nullptr;
  DuiLib::CDuiString kind_;
  bool restart_ = false;
  bool plainMessage_ = false;
  HDC measureDc_ = nullptr;

  DuiLib::CControlUI* closeButton_ = nullptr;
  DuiLib::CControlUI* titleText_ = nullptr;
  DuiLib::CControlUI* secondTextControl_ = nullptr;
  DuiLib::CControlUI* okButton_ = nullptr;
  DuiLib::CControlUI* cancelButton_ = nullptr;
  DuiLib::CControlUI* copyRightText_ = nullptr;
  DuiLib::CControlUI* newVersion_ = nullptr;
  DuiLib::CControlUI* updateText_ = nullptr;
  DuiLib::CControlUI* fileSize_ = nullptr;
  DuiLib::CControlUI* moreButton_ = nullptr;
  DuiLib::CControlUI* loadButton_ = nullptr;
  DuiLib::CControlUI* upgradeButton_ = nullptr;
  DuiLib::CProgressUI* progressBar_ = nullptr;
  DuiLib::CControlUI* updateTextBox_ = nullptr;
  DuiLib::CControlUI* exitButton_ = nullptr;
  DuiLib::CControlUI* picture_ = nullptr;
};

}  // namespace Talk2Svr
