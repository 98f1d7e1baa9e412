/*
 * Runs the notice windows from one class: the kind string picks a skin, and the controls found in
 * that skin decide which parts of the setup apply. GetSkinFile runs before InitWindow, which looks
 * up the controls, fills them from the constructor's texts and the owner's update information, and
 * sizes the long texts by measuring them. Clicks go through a name table to handlers, most of
 * which end the window with a result code. The upgrade thread reports back through two window
 * messages, and the window deletes itself after its final message.
 */
#include "MessageWnd.h"

#include "DuiLib/DpiChange.h"
#include "HostNotifications.h"
#include "MessageTextLayout.h"
#include "TextConversion.h"
#include "UpgradeThread.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

using namespace DuiLib;

namespace Talk2Svr {
namespace {

constexpr wchar_t kRebootKind[] = L"RebootExe";

struct SkinChoice {
  const wchar_t* kind;
  const wchar_t* file;
};

constexpr SkinChoice kSkinTable[] = {
    {L"ExitProgram", L"ExitProgram.xml"}, {L"AboutSoftware", L"AboutSoftware.xml"},
    {L"CopyRight", L"CopyRight.xml"},     {L"UpGrade", L"UpGrade.xml"},
    {L"NewVersion", L"NewVersion.xml"},   {L"MessageWnd", L"ExitProgram.xml"},
};

// Release notes: counted from 0, line-feed pieces skipped.
LineCountRule NotesRule(int wrapWidth) { return LineCountRule{wrapWidth, 0, true}; }

}  // namespace

CMessageWnd::CMessageWnd(const CDuiString& title, const CDuiString& secondText, const CDuiString& okCaption,
                         const CDuiString& cancelCaption, CTalk2Svr* owner, const CDuiString& kind, bool restart)
    : title_(title),
      secondText_(secondText),
      okCaption_(okCaption),
      cancelCaption_(cancelCaption),
      owner_(owner),
      kind_(kind),
      restart_(restart) {}

CMessageWnd::~CMessageWnd() = default;

// Built once, on first use. Handler names don't follow the control names: "cancel" goes to
// OnCloseOrCancel, but "btn_cancel" goes to OnConfirm and so closes with 1. Keys are compared
// without case, so the control "UpGrade" reaches the entry "upgrade".
const ClickTable<CMessageWnd, NameLessIgnoringCase>& CMessageWnd::ClickHandlers() {
  static const ClickTable<CMessageWnd, NameLessIgnoringCase> handlers = {
      {L"closebtn", &CMessageWnd::OnCloseOrCancel}, {L"cancel", &CMessageWnd::OnCloseOrCancel},
      {L"btn_cancel", &CMessageWnd::OnConfirm},     {L"exit", &CMessageWnd::OnConfirm},
      {L"btn_ok", &CMessageWnd::OnOk},              {L"website", &CMessageWnd::OnWebSite},
      {L"copyright", &CMessageWnd::OnCopyRight},    {L"more", &CMessageWnd::OnMore},
      {L"load", &CMessageWnd::OnLoad},              {L"upgrade", &CMessageWnd::OnUpGrade},
  };
  return handlers;
}

bool CMessageWnd::IsKind(const wchar_t* kind) const { return LowercaseText(kind_.GetData()) == LowercaseText(kind); }

// Besides choosing the file, this records in plainMessage_ that the kind is "MessageWnd". That
// kind shares ExitProgram.xml with the exit confirmation, so InitWindow can't tell the two apart
// by their controls and relies on the flag. A kind outside the table, such as the restart
// notice's, gets message.xml.
CDuiString CMessageWnd::GetSkinFile() {
  for (const SkinChoice& choice : kSkinTable) {
    if (!IsKind(choice.kind)) continue;
    if (IsKind(L"MessageWnd")) plainMessage_ = true;
    return choice.file;
  }
  return L"message.xml";
}

LRESULT CMessageWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The change continues to the default handling whether it was applied or not.
  if (uMsg == WM_DPICHANGED) FollowDpiChange(m_pm, m_hWnd, wParam, lParam, ClassDpiTracker<CMessageWnd>());
  if (uMsg == WM_UPGRADE_PROGRESS) {
    if (progressBar_) progressBar_->SetValue(static_cast<int>(wParam));
    return 0;
  }
  if (uMsg == WM_UPGRADE_STATE) {
    // Only some skins contain these buttons, so each pointer may be null.
    for (CControlUI* button : {upgradeButton_, loadButton_, closeButton_}) {
      if (button) button->SetMouseEnabled(wParam == 0);
    }
    if (lParam == 1) ::ShowWindow(m_hWnd, SW_HIDE);
    if (lParam == 2) {
      // A package that failed its check is a failure the user is told of.
      if (progressBar_) progressBar_->SetValue(0);
      if (fileSize_) fileSize_->SetText(L"升级失败：升级包校验未通过");
    }
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The window owns itself: it has to be created with new, and no member may be touched after the
// delete. The measuring DC is held from InitWindow until here because OnMore measures again long
// after set-up.
void CMessageWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  if (measureDc_) ::ReleaseDC(hWnd, measureDc_);
  delete this;
}

SIZE CMessageWnd::MeasureLabelText(CControlUI* label, const std::wstring& text) const {
  // One unwrapped line: the wrap arithmetic divides this width itself.
  const UINT style = (label->GetTextStyle() & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE;
  SIZE size = CRenderEngine::GetTextSize(measureDc_, const_cast<CPaintManagerUI*>(&m_pm), text.c_str(),
                                         label->GetFont(), style);
  // Measured in the window's pixels; the wrap widths, limits and fixed heights it meets
  // are 96-DPI units that the toolkit scales.
  m_pm.GetDPIObj()->ScaleBackUp(&size);
  return size;
}

int CMessageWnd::MeasuredNotesHeight(int wrapWidth) const {
  // The notes as the label shows them: the update information's "msg" text.
  return CountWrappedLines(updateText_->GetText().GetData(), NotesRule(wrapWidth), [this](const std::wstring& piece) {
           return MeasureLabelText(updateText_, piece);
         }).Height();
}

// A name missing from the loaded skin leaves its pointer null, and each block below runs only when
// its controls exist. That is how one function serves all the layouts.
void CMessageWnd::InitWindow() {
  m_pm.SetDPI(CDPI::GetMainMonitorDPI());
  CenterWindow();
  const auto find = [this](const wchar_t* name) { return m_pm.FindControl(name); };
  closeButton_ = find(L"closebtn");
  titleText_ = find(L"title");
  secondTextControl_ = find(L"msg_text");
  okButton_ = find(L"btn_ok");
  cancelButton_ = find(L"btn_cancel");
  copyRightText_ = find(L"CopyRightText");
  newVersion_ = find(L"NewVersion");
  updateText_ = find(L"UpDateText");
  fileSize_ = find(L"FileSize");
  moreButton_ = find(L"More");
  loadButton_ = find(L"load");
  upgradeButton_ = find(L"UpGrade");
  progressBar_ = static_cast<CProgressUI*>(find(L"progressbar"));
  updateTextBox_ = find(L"VerUpdateText");
  exitButton_ = find(L"Exit");
  picture_ = find(L"PicTure");

  // Without an owner the texts come from a default-constructed record, so the window still opens.
  const tag_Check_Update_Info info = owner_ ? owner_->UpdateInfo() : tag_Check_Update_Info{};

  if (picture_ && owner_) picture_->SetBkImage(AnsiToWide(owner_->Logo80()).c_str());
  // Must precede the first MeasureLabelText call, which draws on this DC.
  measureDc_ = ::GetDC(m_hWnd);

  if (copyRightText_) {
    copyRightText_->SetText(info.copyright.c_str());
    const LineCount count = CountWrappedLines(info.copyright, LineCountRule{}, [this](const std::wstring& piece) {
      return MeasureLabelText(copyRightText_, piece);
    });
    copyRightText_->SetFixedHeight(CopyRightTextHeight(count));
  }

  if (titleText_) {
    titleText_->SetText(title_);
    // Find gives -1 when the text is absent, so 0 or more means the title contains this message;
    // its container then moves down by 25.
    if (title_.Find(L"获取配置文件失败") >= 0 && titleText_->GetParent()) {
      titleText_->GetParent()->SetPadding(RECT{0, 25, 0, 0});
    }
  }

  if (progressBar_ && updateText_ && newVersion_) {
    updateText_->SetText(info.updateMessage.c_str());
    if (MeasuredNotesHeight(285) < 60 && moreButton_) moreButton_->SetText(L"");
    if (fileSize_) fileSize_->SetText(FormatWString(L"文件大小: %ls", info.size.c_str()).c_str());
  }

  if (newVersion_) {
    const std::wstring hostVersion = owner_ ? owner_->VersionText() : std::wstring();
    newVersion_->SetText(NewVersionLine(info.ver, hostVersion).c_str());
  }

  if (plainMessage_ && exitButton_) {
    // A plain message's only answer is "确定", so it takes the blue look of the default.
    exitButton_->SetAttribute(L"normalimage", L"96.png");
    exitButton_->SetAttribute(L"hotimage", L"961.png");
    exitButton_->SetAttribute(L"pushedimage", L"961.png");
    exitButton_->SetFixedWidth(96);
    exitButton_->SetFixedHeight(36);
    exitButton_->SetAttribute(L"textcolor", L"#FFFFFFFF");
    exitButton_->SetPadding(RECT{0, 2, 0, 0});
    // and "取消" takes the grey look "确定" had: two blue buttons would offer two defaults.
    if (CControlUI* cancel = m_pm.FindControl(L"Cancel")) {
      cancel->SetAttribute(L"normalimage", L"grey100.png");
      cancel->SetAttribute(L"hotimage", L"");
      cancel->SetAttribute(L"pushedimage", L"");
      cancel->SetAttribute(L"textcolor", L"#FF666666");
    }
  }

  SetTextOrHide(secondTextControl_, secondText_);
  SetTextOrHide(okButton_, okCaption_);
  SetTextOrHide(cancelButton_, cancelCaption_);
}

void CMessageWnd::SetTextOrHide(CControlUI* control, const CDuiString& text) {
  if (!control) return;
  if (text.IsEmpty()) {
    control->SetVisible(false);
    // The spacer between two buttons goes with a hidden one, so that the other stays centred.
    if (auto* parent = static_cast<CContainerUI*>(control->GetParent()); parent && parent->GetCount() > 2) {
      parent->GetItemAt(2)->SetVisible(false);
    }
    return;
  }
  control->SetVisible(true);
  control->SetText(text);
}

void CMessageWnd::OnClick(TNotifyUI& msg) { DispatchClick(ClickHandlers(), *this, msg); }

// Return is reported as handled but does nothing, so it can't confirm a notice by accident. Escape
// closes with 100, the same code as OnOk, and doesn't pass through OnCloseOrCancel, so it never
// starts the restart sequence.
LRESULT CMessageWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_RETURN) return TRUE;
  if (wParam == VK_ESCAPE) {
    Close(100);
    return TRUE;
  }
  return FALSE;
}

// The kind is tested first, so the restart notice simply closes with 1. A window built with
// restart_ set stays open and runs the restart sequence; the others close with 0.
void CMessageWnd::OnCloseOrCancel(TNotifyUI&) {
  if (IsKind(kRebootKind)) Close(1);
  else if (restart_) RunRestartSequence();
  else Close(0);
}

void CMessageWnd::OnConfirm(TNotifyUI& msg) {
  // The pressed control stops taking the mouse, so a second click can't run this handler again
  // while the window closes.
  if (!IsKind(kRebootKind)) msg.pSender->SetMouseEnabled(false);
  Close(1);
}

void CMessageWnd::OnOk(TNotifyUI&) { Close(100); }

void CMessageWnd::OnWebSite(TNotifyUI&) {
  if (owner_) OpenWebAddress(WideToUtf8(owner_->UpdateInfo().website));
}

void CMessageWnd::OnCopyRight(TNotifyUI&) {
  if (owner_) owner_->MessageWndUI(CopyRight, true, nullptr, false);
}

// Expands the notes to a box 89 high. Notes measuring 80 at width 285 are raised to 89 and need no
// scroll bar. Notes measuring 100 get one, with 14 of right padding to make room for it; the text
// then wraps at 285 - 14 = 271, which can add lines, so it is measured again and given 10 more.
void CMessageWnd::OnMore(TNotifyUI&) {
  if (!updateTextBox_ || !updateText_) return;
  if (moreButton_) moreButton_->SetVisible(false);
  updateTextBox_->SetFixedHeight(89);
  int height = MeasuredNotesHeight(285);
  if (height < 89) {
    height = 89;
  } else {
    updateText_->SetTextPadding(RECT{0, 0, 14, 0});
    updateTextBox_->SetAttribute(L"vscrollbar", L"true");
    height = MeasuredNotesHeight(271) + 10;
  }
  updateText_->SetFixedHeight(height);
}

void CMessageWnd::OnLoad(TNotifyUI&) { Close(1); }

// The window stays open; progress and state come back as messages to HandleMessage.
void CMessageWnd::OnUpGrade(TNotifyUI&) { StartUpgradeThread(this); }

void CMessageWnd::RunRestartSequence() {
  const HWND host = owner_ ? owner_->HostWindow() : nullptr;
  // The notice gets restart false and the restart kind, so closing it can't start this sequence
  // again. Its empty texts hide the second text and the OK button, leaving one button. It deletes
  // itself when it closes, so the pointer is not to be used once ShowModal has returned.
  auto* notice = new CMessageWnd(L"升级完成，请您重新启动此程序!", L"", L"", L"确定", owner_, kRebootKind, false);
  notice->Create(host, L"升级", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  notice->CenterWindow();
  notice->ShowModal();
  // Without a process to end, the window stays and a further press tries again.
  TerminateHostProcess(host);
}

// The process is found through its window, so a null or already destroyed host gives false.
// TerminateProcess ends it at once, without its own shutdown code, and with exit code 0.
bool CMessageWnd::TerminateHostProcess(HWND host) {
  DWORD processId = 0;
  if (!host || ::GetWindowThreadProcessId(host, &processId) == 0 || processId == 0) return false;
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return false;
  const BOOL ended = ::TerminateProcess(process, 0);
  ::CloseHandle(process);
  return ended != FALSE;
}

}  // namespace Talk2Svr
