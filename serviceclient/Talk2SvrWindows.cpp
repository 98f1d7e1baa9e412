// The windowed members of the service client: message windows and title-bar panels.
#include <string>

#include "FeedbackWnd.h"
#include "MessageWnd.h"
#include "ModuleFolders.h"
#include "PanelPlacement.h"
#include "SkinArchive.h"
#include "TextConversion.h"
#include "UserInfoWnd.h"
#include "WindowThreads.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

namespace Talk2Svr {
namespace {

struct MessageKind {
  MessageBoxUI kind;
  const wchar_t* kindString;
  const wchar_t* windowName;  // %ls: the product code
  // When false, MessageWndUI returns 0 whatever way the window was closed.
  bool returnsCloseCode;
};

// For product code "zrocr" the exit question is named "zrocrExitProgram". The NewVersion name has
// no placeholder, so the product code passed to the formatter is ignored there.
constexpr MessageKind kMessageKinds[] = {
    {ExitProgram, L"ExitProgram", L"%lsExitProgram", true},
    {AboutSoftware, L"AboutSoftware", L"%lsAboutSoftware", false},
    {CopyRight, L"CopyRight", L"%lsCopyRight", false},
    {UpGrade, L"UpGrade", L"%lsUpGrade", false},
    {NewVersion, L"NewVersion", L"UpGrade", false},
    {MessageWnd, L"MessageWnd", L"%lsmessage", true},
};

const MessageKind* FindMessageKind(MessageBoxUI kind) {
  for (const MessageKind& row : kMessageKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

// Shows one message window and blocks until it closes. The result is 0 for an unknown kind, during
// shutdown, for a window already open and after a failed creation, so callers cannot tell these
// cases apart by it.
int CTalk2Svr::MessageWndUI(MessageBoxUI kind, bool ownedByAbout, const wchar_t* text, bool restart) {
  const MessageKind* row = FindMessageKind(kind);
  // A process on its way out opens no further window.
  if (!row || WindowThreadsEnding()) return 0;
  const std::wstring windowName = FormatWString(row->windowName, AnsiToWide(productCode_).c_str());
  // The name built from the table row doubles as the key for finding an open window. NewVersion is
  // exempt and can open beside an existing one.
  if (kind != NewVersion && IsWindowOpen(L"message_wnd", windowName)) return 0;

  if (kind == ExitProgram && host_) {
    // The question shows over the host, which may be minimised or hidden to the tray.
    ::ShowWindow(host_, ::IsIconic(host_) ? SW_RESTORE : SW_SHOWNOACTIVATE);
  }

  std::wstring title;
  std::wstring secondText;
  if (kind == ExitProgram) title = L"软件关闭后将结束当前工作进程，确定要退出吗？";
  if (kind == AboutSoftware) {
    title = AnsiToWide(fullProductName_);
    secondText = FormatWString(L"当前版本: %ls", VersionText().c_str());
  }
  if (kind == MessageWnd && text) title = text;

  HWND owner = host_;
  // The remembered handle may belong to an about window that has since closed; IsWindow then
  // leaves the host as owner.
  if (kind == CopyRight && ownedByAbout && ::IsWindow(lastAboutWindow_)) owner = lastAboutWindow_;

  UseHelmclientSkinArchive();
  auto* window = new CMessageWnd(title.c_str(), secondText.c_str(), L"", L"", this, row->kindString,
                                 kind == NewVersion && restart);
  HWND created = window->Create(owner, windowName.c_str(), WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  // This function frees the object only when no window came into being.
  if (!created) {
    delete window;
    return 0;
  }
  if (kind == AboutSoftware) lastAboutWindow_ = created;
  window->CenterWindow();
  const UINT result = window->ShowModal();
  return row->returnsCloseCode ? static_cast<int>(result) : 0;
}

// Runs the feedback window modally over the host, so the call returns only after it closes or when
// it cannot be created.
void CTalk2Svr::ShowFeedBackWnd() {
  UseHelmclientSkinArchive();
  auto* window = new ShowFeedBack(this);
  if (!window->Create(host_, L"feedBack", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW)) {
    delete window;
    return;
  }
  window->CenterWindow();
  window->ShowModal();
}

// Opens a panel near a point given in the host's client coordinates, which is converted to screen
// coordinates first. There is no modal loop, so the call returns while the panel is still open.
void CTalk2Svr::ShowTitleWndUI(TitleWndUI kind, POINT at, int upwardAdjust) {
  // Kinds other than these two open nothing.
  const wchar_t* kindString = kind == ServiceInfo ? L"ServiceInfo" : kind == MenuInfo ? L"MenuInfo" : nullptr;
  if (!kindString) return;
  ::ClientToScreen(host_, &at);

  UseHelmclientSkinArchive();
  auto* panel = new CUserInfoWnd(this, kindString);
  HWND created = panel->Create(host_, L"UserInfo", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  if (!created) {
    delete panel;
    return;
  }
  // The panel is measured only after Create, since the placement depends on its real size: edges
  // 100 to 400 across and 50 to 250 down give 300 by 200.
  RECT rc{};
  ::GetWindowRect(created, &rc);
  // Stays all zero when no taskbar window is found, and is passed to the placement like that.
  RECT taskbar{};
  if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr)) ::GetWindowRect(tray, &taskbar);
  const SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const POINT place =
      PlaceTitlePanel(SIZE{rc.right - rc.left, rc.bottom - rc.top}, at, upwardAdjust, screen, taskbar);
  ::SetWindowPos(created, HWND_TOP, place.x, place.y, 0, 0, SWP_NOSIZE);
  ::ShowWindow(created, SW_SHOW);
}

}  // namespace Talk2Svr
