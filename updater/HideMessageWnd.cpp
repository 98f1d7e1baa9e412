/*
 * Carries one silent update from download to exit code by way of messages to a hidden window.
 * SilentUpdateThread runs the download worker, whose percent values are posted to the window; the
 * first 100 starts a timer, and OnTimer installs or checks the file and then tells the worker to
 * quit. That ends the thread's wait, so it posts WM_CLOSE, and the destroyed window posts the quit
 * message that ends RunLoop. A failed download never starts the timer, so succeeded_ stays false
 * and the exit code is 1.
 */
#include "HideMessageWnd.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "LogHelper.h"
#include "PackageDigest.h"
#include "PackageInstaller.h"
#include "UpdateMessages.h"
#include "platform/codepage.h"

namespace {

constexpr wchar_t kClassName[] = L"HideMessageWindow";
constexpr UINT_PTR kInstallTimer = 25;
constexpr UINT kInstallDelayMs = 3000;

}  // namespace

HideMessageWnd::HideMessageWnd() { Create(); }

void HideMessageWnd::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.lpfnWndProc = &HideMessageWnd::WndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  // The handle is not taken from the return value: WM_NCCREATE arrives during this call, and
  // WndProc stores hwnd_ there from the pointer passed as the last argument.
  CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

int HideMessageWnd::RunLoop() {
  MSG message{};
  // GetMessageW gives 0 for the quit message and -1 for an error, and both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT HideMessageWnd::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HideMessageWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      self = static_cast<HideMessageWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->hwnd_ = hwnd;
      break;
    case WM_NCDESTROY:
      if (self) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        delete self;
      }
      return 0;
    case WM_DESTROY:
      // WM_DESTROY comes before WM_NCDESTROY, so the object still exists and succeeded_ can be
      // read for the exit code.
      PostQuitMessage(self && self->succeeded_ ? 0 : 1);
      break;
    case WM_UPDATE_PROGRESS:
      // A repeated 100 must not set the timer again, as that would restart the wait or install
      // twice.
      if (self && wParam == 100 && !self->timerStarted_) {
        SetTimer(hwnd, kInstallTimer, kInstallDelayMs, nullptr);
        self->timerStarted_ = true;
      }
      break;
    case WM_TIMER:
      if (self && wParam == kInstallTimer) self->OnTimer();
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HideMessageWnd::OnTimer() {
  // A window timer repeats until it is killed.
  KillTimer(hwnd_, kInstallTimer);
  succeeded_ = Install();
  if (GetCloudInfo* running = worker.load()) running->Quit();
}

// An installer is only fetched on this road, never run. Nothing downloaded outlives the
// road: a package is removed once installed or refused, and an installer, which no one
// would start, once it has been checked.
bool HideMessageWnd::Install() {
  bool installed = false;
  if (extension == L"zip") {
    PackageInstallJob job{downloadPath, downloadFolder, installFolder, expectedSha256};
    installed = InstallZipPackage(job) == InstallResult::kInstalled;
  } else if (VerifyPackageDigest(downloadPath, expectedSha256)) {
    UPDATER_LOG("message_wnd", INFO) << "installer downloaded, not run on the silent road";
    installed = true;
  } else {
    UPDATER_LOG("message_wnd", ERROR) << "installer digest mismatch, removed";
  }
  std::error_code ignored;
  std::filesystem::remove(WideToUtf8(downloadPath), ignored);
  return installed;
}

void SilentUpdateThread(HWND hwnd, std::string downloadUrl, std::string downloadPath, HideMessageWnd* window,
                        TransferSettings settings) {
  auto* worker = new GetCloudInfo(std::move(downloadUrl), std::move(downloadPath), GetCloudInfo::kDownload,
                                  std::move(settings),
                                  [hwnd](int percent) { PostMessageW(hwnd, WM_UPDATE_PROGRESS, percent, 0); });
  // Stored before Start, so that OnTimer finds the worker however soon the 100 arrives.
  window->worker = worker;
  worker->Start();
  while (worker->IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  window->worker = nullptr;
  delete worker;
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}
