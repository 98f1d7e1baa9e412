#include "UserInfoWnd.h"

#include <cstdio>

#include "DuiLib/DpiChange.h"
#include "HostNotifications.h"
#include "ModuleFolders.h"
#include "TextConversion.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

using namespace DuiLib;

namespace Talk2Svr {

CUserInfoWnd::CUserInfoWnd(CTalk2Svr* owner, const CDuiString& kind) : owner_(owner), kind_(kind) {}

CUserInfoWnd::~CUserInfoWnd() = default;

const ClickTable<CUserInfoWnd, NameLessIgnoringCase>& CUserInfoWnd::ClickHandlers() {
  static const ClickTable<CUserInfoWnd, NameLessIgnoringCase> handlers = {
      {L"checkforupdates", &CUserInfoWnd::OnCheckForUpdates},
      {L"exportlog", &CUserInfoWnd::OnExportLog},
      {L"copyrightnotice", &CUserInfoWnd::OnCopyrightNotice},
      {L"help", &CUserInfoWnd::OnHelp},
      {L"web", &CUserInfoWnd::OnWeb},
      {L"aboutsoftare", &CUserInfoWnd::OnAboutSoftware},
      {L"qqservice", &CUserInfoWnd::OnQQService},
  };
  return handlers;
}

CDuiString CUserInfoWnd::GetSkinFile() {
  if (LowercaseText(kind_.GetData()) == L"serviceinfo") return L"ServiceInfoTitle.xml";
  return L"MenuInfo.xml";
}

void CUserInfoWnd::InitWindow() {
  m_pm.SetDPI(CDPI::GetMainMonitorDPI());
  checkForUpdates_ = m_pm.FindControl(L"Checkforupdates");
  // The Windows XP text padding of the menu items has nothing to fix here: IsWindowsXP() is false.
}

LRESULT CUserInfoWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The change continues to the default handling whether it was applied or not.
  if (uMsg == WM_DPICHANGED) FollowDpiChange(m_pm, m_hWnd, wParam, lParam, ClassDpiTracker<CUserInfoWnd>());
  switch (uMsg) {
    case WM_KEYDOWN:
      // The toolkit hands only Return and Escape to ResponseDefaultKeyEvent.
      if (wParam == VK_LEFT) Close(1);
      break;
    case WM_KILLFOCUS:
      Close(1);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) Close(1);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsMenu()) {
        // A press on the contact button still gets its click before the panel goes;
        // a press anywhere else only closes the panel.
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CControlUI* under = m_pm.FindControl(at);
        if (!under || LowercaseText(under->GetName().GetData()) != L"qqservice") Close(1);
      }
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CUserInfoWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

LRESULT CUserInfoWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_ESCAPE) {
    Close(1);
    return TRUE;
  }
  return FALSE;
}

void CUserInfoWnd::OnClick(TNotifyUI& msg) { DispatchClick(ClickHandlers(), *this, msg); }

void CUserInfoWnd::OnCheckForUpdates(TNotifyUI&) {
  // Posted before the panel asks to close, so the host handles it first.
  if (owner_) ::PostMessageW(owner_->HostWindow(), WM_CHECK_UPDATE, 0, 0);
  Close(0);
}

void CUserInfoWnd::OnExportLog(TNotifyUI&) {
  if (!owner_) return;
  const std::wstring folder = owner_->GetLogPathW();
  if (folder.empty()) return;
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  } else {
    // The platform's Explorer stand-in reads "/select," only at the very start.
    const std::wstring parameters = L"/select," + folder;
    ::ShellExecuteW(nullptr, L"open", L"explorer", parameters.c_str(), nullptr, SW_SHOWDEFAULT);
  }
}

void CUserInfoWnd::OnCopyrightNotice(TNotifyUI&) {
  if (owner_) owner_->MessageWndUI(CopyRight, false, nullptr, false);
}

void CUserInfoWnd::OnHelp(TNotifyUI&) {
  if (owner_) OpenWebAddress(WideToUtf8(owner_->UpdateInfo().helpsite));
}

void CUserInfoWnd::OnWeb(TNotifyUI&) {
  if (!owner_) return;
  const std::string website = WideToUtf8(owner_->UpdateInfo().website);
  std::printf("strWebSite:%s\n", website.c_str());
  std::fflush(stdout);
  OpenWebAddress(website);
}

void CUserInfoWnd::OnAboutSoftware(TNotifyUI&) {
  if (owner_) owner_->MessageWndUI(AboutSoftware, false, nullptr, false);
}

void CUserInfoWnd::OnQQService(TNotifyUI&) {
  if (owner_) owner_->GotoQQ();
  // The contact opens elsewhere and may not take the focus: the panel closes itself.
  Close(1);
}

}  // namespace Talk2Svr
