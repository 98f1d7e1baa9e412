#include "UpgradeThread.h"

#include <thread>

#include "MessageWnd.h"
#include "platform/win32.h"

namespace Talk2Svr {

void StartUpgradeThread(CMessageWnd* window) {
  const HWND hwnd = window->GetHWND();
  std::thread([hwnd] {
    // The window's controls belong to its own thread: changes go there as sent messages.
    ::SendMessageW(hwnd, WM_UPGRADE_STATE, 1, 0);
    ::SendMessageW(hwnd, WM_UPGRADE_PROGRESS, 1, 0);
  }).detach();
}

}  // namespace Talk2Svr
