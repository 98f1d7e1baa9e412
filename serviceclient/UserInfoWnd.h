// The title-bar panels: the customer-service panel and the main menu, each a skin
// layout chosen by its kind string. A panel is not modal; it closes itself when it
// loses the focus.
#pragma once

#include <map>
#include <string>

#include "DuiLib/ClickTable.h"
#include "DuiLib/UIlib.h"
#include "serviceclient/HostMessages.h"

namespace Talk2Svr {

class CTalk2Svr;

class CUserInfoWnd : public DuiLib::WindowImplBase {
 public:
  CUserInfoWnd(CTalk2Svr* owner, const DuiLib::CDuiString& kind);

  const wchar_t* GetWindowClassName() const override { return L"UserInfo_wnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  ~CUserInfoWnd() override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  void Notify(DuiLib::TNotifyUI& msg) override { WindowImplBase::Notify(msg); }

  DuiLib::CPaintManagerUI& PaintManager() { return m_pm; }

 private:
  // Control names in any case.
  static const DuiLib::ClickTable<CUserInfoWnd, DuiLib::NameLessIgnoringCase>& ClickHandlers();

  void OnCheckForUpdates(DuiLib::TNotifyUI&);
  void OnExportLog(DuiLib::TNotifyUI&);
  void OnCopyrightNotice(DuiLib::TNotifyUI&);
  void OnHelp(DuiLib::TNotifyUI&);
  void OnWeb(DuiLib::TNotifyUI&);
  void OnAboutSoftware(DuiLib::TNotifyUI&);
  void OnQQService(DuiLib::TNotifyUI&);

  bool IsMenu() const { return checkForUpdates_ != nullptr; }

  CTalk2Svr* owner_ = nullptr;
  DuiLib::CDuiString kind_;
  DuiLib::CControlUI* checkForUpdates_ = nullptr;
};

}  // namespace Talk2Svr
