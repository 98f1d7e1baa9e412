/*
 * Drives an update from its window through posted messages and timers. The update button starts a
 * GetCloudInfo worker, whose callback posts the progress; a progress of 100 starts a delay, after
 * which a detached thread checks or installs the file and posts WM_UPDATE_DONE. That result shows
 * either the reboot button, which runs the installer or restarts the product, or the update button
 * again with the reason of the failure. The callback and the unpacking thread never touch the
 * window object: they hold its handle, and the thread a copy of the setup.
 */
#include "TipWnd.h"

#include <filesystem>
#include <thread>
#include <unordered_map>

#include "DuiLib/DpiChange.h"
#include "FileRoutines.h"
#include "LogHelper.h"
#include "PackageDigest.h"
#include "PackageInstaller.h"
#include "ProcessRoutines.h"
#include "UpdateMessages.h"
#include "common/TextConversion.h"
#include "platform/codepage.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

constexpr UINT_PTR kUnpackTimer = 32;
// The wait between the progress of 100 and the start of the unpacking.
constexpr UINT kUnpackDelayMs = 3000;
// A download that fails ends its worker without a progress of 100; the window looks
// for that, so a failed download does not leave it waiting for ever.
constexpr UINT_PTR kDownloadWatchTimer = 33;
constexpr UINT kDownloadWatchMs = 250;

// Other products of the family have no rows here: their logo and name stay the skin's.
constexpr ProductRow kProducts[] = {
    {L"zrocr", L"logo_ocr.png", L"VelmoraOCR文字识别"},
};

// What the window tells of each way a package is refused.
WPARAM UpdateDoneFor(InstallResult result) {
  switch (result) {
    case InstallResult::kInstalled: return kUpdateInstalled;
    case InstallResult::kDigestMismatch: return kUpdateCheckFailed;
    case InstallResult::kUnsafeItemName: return kUpdateUnsafeItem;
    case InstallResult::kTooLarge: return kUpdateTooLarge;
    // A damaged directory and a damaged item read the same to the user, so both share one result.
    case InstallResult::kNotAnArchive:
    case InstallResult::kItemFailed: return kUpdateDamaged;
    case InstallResult::kNoUnpackFolder:
    case InstallResult::kCopyFailed: return kUpdateNotInstalled;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return kUpdateNotInstalled;
}

void RemoveDownloadedFile(const std::wstring& path) {
  // With an error_code the removal reports a failure instead of throwing, which on the detached
  // thread would end the process; a file that is already gone is no error.
  std::error_code ignored;
  std::filesystem::remove(WideToUtf8(path), ignored);
}

}  // namespace

const wchar_t* UpdateFailureText(WPARAM done) {
  static const std::unordered_map<WPARAM, const wchar_t*> kTexts = {
      {kUpdateNotInstalled, kPackageFailedText}, {kUpdateCheckFailed, kPackageCheckFailedText},
      {kUpdateUnsafeItem, kPackageUnsafeText},   {kUpdateTooLarge, kPackageTooLargeText},
      {kUpdateDamaged, kPackageDamagedText},
  };
  auto text = kTexts.find(done);
  // kUpdateFailed has no row and gets the network text here, as does any value the table does not
  // know.
  return text == kTexts.end() ? kUpdateFailedText : text->second;
}

const ProductRow* FindProductRow(const std::wstring& productKey) {
  // Compares the text with regard to case; null tells the caller to keep the skin's own logo and
  // name.
  for (const ProductRow& row : kProducts)
    if (productKey == row.key) return &row;
  return nullptr;
}

TipWnd::~TipWnd() = default;

void TipWnd::OnFinalMessage(HWND hwnd) {
  WindowImplBase::OnFinalMessage(hwnd);
  // Must stay last, as no member may be touched afterwards. It also means that the window has to
  // be made with new.
  delete this;
}

void TipWnd::InitWindow() {
  UPDATER_LOG("tip_wnd", INFO) << "tip_wnd init begin";
  int dpi = CDPI::GetMainMonitorDPI();
  UPDATER_LOG("tip_wnd", INFO) << "init cur dpi" << dpi;
  m_pm.SetDPI(dpi);

  // A control the skin lacks is kept as null, so every later use tests the pointer first.
  closeButton_ = m_pm.FindControl(L"closebtn");
  updateButton_ = m_pm.FindControl(L"update");
  rebootButton_ = m_pm.FindControl(L"reboot");
  content_ = m_pm.FindControl(L"content");
  currentVersion_ = m_pm.FindControl(L"curver");
  newVersion_ = m_pm.FindControl(L"updatever");
  logo_ = m_pm.FindControl(L"logo");
  productName_ = m_pm.FindControl(L"upname");
  progressBox_ = m_pm.FindControl(L"v_process");
  // Null also when the skin gives this name to a control that is not a progress bar.
  progress_ = dynamic_cast<CProgressUI*>(m_pm.FindControl(L"jindu"));
  failure_ = m_pm.FindControl(L"failure");

  SetText(currentVersion_, L"当前版本：" + setup_.currentVersion);
  SetText(newVersion_, L"更新版本：" + setup_.newVersion);
  if (const ProductRow* row = FindProductRow(setup_.productKey)) {
    if (logo_) logo_->SetBkImage(row->logoImage);
    SetText(productName_, row->displayName);
  }
  std::wstring notes;
  for (const auto& [index, line] : setup_.notes) {
    // The break goes before a line, and only once there is text: "a", "", "b" gives "a", a blank
    // line, "b", while empty lines ahead of the first text leave no trace.
    if (!notes.empty()) notes += L"\n";
    notes += AnsiToWide(line);
  }
  SetText(content_, notes);
}

const ClickTable<TipWnd>& TipWnd::ClickHandlers() {
  static const ClickTable<TipWnd> handlers = {
      {L"update", &TipWnd::OnUpdateClicked},
      {L"reboot", &TipWnd::OnRebootClicked},
      {L"closebtn", &TipWnd::OnCloseClicked},
  };
  return handlers;
}

void TipWnd::OnClick(TNotifyUI& msg) { DispatchClick(ClickHandlers(), *this, msg); }

LRESULT TipWnd::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // A DPI change goes on to the default handling once applied.
  if (message == WM_DPICHANGED) {
    OnDpiChanged(wParam, lParam);
    handled = FALSE;
    return 0;
  }
  using Handler = void (TipWnd::*)(WPARAM);
  static const std::unordered_map<UINT, Handler> kMessages = {
      {WM_UPDATE_PROGRESS, &TipWnd::OnProgress},
      {WM_UPDATE_DONE, &TipWnd::OnUpdateDone},
      {WM_TIMER, &TipWnd::OnTimer},
  };
  auto handler = kMessages.find(message);
  // A message without a row leaves handled FALSE, so that the default handling still gets it.
  handled = handler != kMessages.end();
  if (handled) (this->*handler->second)(wParam);
  return 0;
}

// Esc would close the window in the middle of an installation; it does what the close
// button does, and only when that is enabled.
LRESULT TipWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_ESCAPE && closeButton_ && !closeButton_->IsEnabled()) return TRUE;
  return WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

void TipWnd::OnProgress(WPARAM percent) {
  if (percent != 100) {
    if (progress_) progress_->SetValue(static_cast<int>(percent));
    return;
  }
  // A repeated 100 must not start a second unpacking; the flag stays set until OnUpdateDone
  // reports a failure.
  if (timerStarted_) return;
  timerStarted_ = true;
  // The download is complete, so its watch ends; from here on the outcome arrives as
  // WM_UPDATE_DONE.
  KillTimer(m_hWnd, kDownloadWatchTimer);
  SetTimer(m_hWnd, kUnpackTimer, kUnpackDelayMs, nullptr);
}

// Ends an attempt, whether called for the posted result of the unpacking thread or directly by
// OnTimer for a failed download.
void TipWnd::OnUpdateDone(WPARAM done) {
  if (done == kUpdateInstalled) {
    ShowOnly(rebootButton_);
  } else {
    // A failed download or a refused package: the user is told why, and may try again.
    ShowOnly(updateButton_);
    // Without this the next attempt's progress of 100 would be ignored and its file never
    // unpacked.
    timerStarted_ = false;
    const wchar_t* text = UpdateFailureText(done);
    UPDATER_LOG("tip_wnd", ERROR) << "update not installed, the window says: " << WideToUtf8(text);
    SetText(failure_, text);
    if (failure_) failure_->SetVisible(true);
  }
  EnableClose(true);
  // After a failed download the watch is still running and would go on firing.
  KillTimer(m_hWnd, kDownloadWatchTimer);
  worker_.reset();
}

void TipWnd::OnTimer(WPARAM timer) {
  if (timer == kUnpackTimer) {
    // A window timer repeats until it is killed, and the unpacking must start once per download.
    KillTimer(m_hWnd, kUnpackTimer);
    StartUnpack();
  } else if (timer == kDownloadWatchTimer && worker_ && worker_->Failed()) {
    UPDATER_LOG("tip_wnd", ERROR) << "download failed";
    // Failure() is read for the argument before OnUpdateDone drops the worker.
    OnUpdateDone(worker_->Failure() == DownloadFailure::kTooLarge ? kUpdateTooLarge : kUpdateFailed);
  }
}

void TipWnd::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
  int newDpi = LOWORD(wParam);
  // A change that Admit refuses at this tick is not applied here, though HandleCustomMessage still
  // passes the message on.
  if (newDpi <= 0 || !dpiChange_.Admit(::GetTickCount())) return;
  // 96 DPI is a scale of 1, so 144 is logged as 1.5.
  UPDATER_LOG("tip_wnd", INFO) << "change scale" << newDpi / 96.0;
  ApplyDpiChange(m_pm, m_hWnd, wParam, lParam);
  m_pm.GetShadow()->DisableShadow(false);
}

void TipWnd::OnUpdateClicked(TNotifyUI&) {
  // The file of an earlier attempt would be appended to.
  ForceDeleteFile(setup_.downloadPath, true);
  // The callback captures this copy of the handle and not the window object; posting hands the
  // percentage to the window's own message queue without waiting for it.
  HWND hwnd = m_hWnd;
  worker_ = std::make_unique<GetCloudInfo>(
      setup_.downloadUrl, base_wstring2string(setup_.downloadPath), GetCloudInfo::kDownload, setup_.transfer,
      [hwnd](int percent) { PostMessageW(hwnd, WM_UPDATE_PROGRESS, percent, 0); });
  worker_->Start();
  // Progress posted since the start waits in the queue until this handler returns, so the reset
  // cannot overwrite a newer value.
  if (progress_) progress_->SetValue(0);
  if (failure_) failure_->SetVisible(false);
  ShowOnly(progressBox_);
  // Stays disabled through download and installation, and Esc with it, until OnUpdateDone enables
  // it again.
  EnableClose(false);
  SetTimer(m_hWnd, kDownloadWatchTimer, kDownloadWatchMs, nullptr);
}

void TipWnd::OnRebootClicked(TNotifyUI&) {
  if (setup_.extension != L"zip") {
    // Checked again right before the run: the file may have changed since the download.
    if (VerifyPackageDigest(setup_.downloadPath, setup_.expectedSha256)) {
      // A download carries no execute permission; the checked file gets it for its owner only.
      std::error_code ignored;
      std::filesystem::permissions(WideToUtf8(setup_.downloadPath), std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add, ignored);
      // The installer asks for elevation through the runas verb.
      ShellExecuteW(m_hWnd, L"runas", setup_.downloadPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else {
      UPDATER_LOG("tip_wnd", ERROR) << "installer digest mismatch, not run";
      RemoveDownloadedFile(setup_.downloadPath);
    }
  } else {
    // The new files are already in place; the running copy is ended so that the start below runs
    // them. It goes by file name, so every process of that name is ended.
    KillProcessByName(GetFileNameFromPath(setup_.productProgramPath));
    HANDLE process = StartProcess(ProcessStartRequest(setup_.productProgramPath));
    // Closing the handle does not end the started process.
    if (process) CloseHandle(process);
    else UPDATER_LOG("tip_wnd", ERROR) << "cannot start the product again";
  }
  // The window closes on every path, also when the installer was refused or the product did not
  // start.
  Close(1);
}

void TipWnd::OnCloseClicked(TNotifyUI&) { Close(1); }

void TipWnd::StartUnpack() {
  std::thread(UnpackAndCopyThread, m_hWnd, setup_).detach();
}

// The visible one of the three marks the stage: the update button before a try or after a failed
// one, the progress box during the work, the reboot button after success.
void TipWnd::ShowOnly(CControlUI* visible) {
  for (CControlUI* control : {updateButton_, rebootButton_, progressBox_})
    if (control) control->SetVisible(control == visible);
}

void TipWnd::EnableClose(bool enable) {
  if (closeButton_) closeButton_->SetEnabled(enable);
}

void TipWnd::SetText(CControlUI* control, const std::wstring& text) {
  if (control) control->SetText(text.c_str());
}

void UnpackAndCopyThread(HWND hwnd, TipWndSetup setup) {
  WPARAM done = kUpdateFailed;
  if (setup.extension != L"zip") {
    // An installer is checked here already, so that a wrong file never offers itself.
    done = VerifyPackageDigest(setup.downloadPath, setup.expectedSha256) ? kUpdateInstalled : kUpdateCheckFailed;
    // A verified installer stays on disk because OnRebootClicked runs it from there.
    if (done != kUpdateInstalled) {
      UPDATER_LOG("tip_wnd", ERROR) << "installer digest mismatch, removed";
      RemoveDownloadedFile(setup.downloadPath);
    }
  } else {
    // The job's unpacked-size limit is not given here and keeps its default.
    PackageInstallJob job{setup.downloadPath, setup.downloadFolder, setup.installFolder, setup.expectedSha256};
    InstallResult result = InstallZipPackage(job);
    done = UpdateDoneFor(result);
    if (result != InstallResult::kInstalled)
      UPDATER_LOG("tip_wnd", ERROR) << "package not installed: " << static_cast<int>(result);
    RemoveDownloadedFile(setup.downloadPath);
  }
  // Posted after the removal: the result lets the user try again at the same path, and a later
  // removal could take the new download.
  PostMessageW(hwnd, WM_UPDATE_DONE, done, 0);
}

LRESULT TipWnd::OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const LRESULT hit = WindowImplBase::OnNcHitTest(message, wParam, lParam, handled);
  // Whatever else the base class reports, such as a sizing edge, becomes client area.
  return hit == HTCAPTION ? HTCAPTION : HTCLIENT;
}
