// The silent road: a hidden message-only window keeps the updater alive while a thread
// downloads the update; once the download is complete the window waits three seconds,
// installs a ZIP package over the install folder, and the process ends.
#pragma once

#include <atomic>
#include <string>

#include "GetCloudInfo.h"
#include "platform/win32.h"

class HideMessageWnd {
 public:
  // Creates the window (Create). The object deletes itself when its window is destroyed.
  HideMessageWnd();
  HWND GetHWND() const { return hwnd_; }

  // Runs the messages until the window is gone. Returns 0 when the road ended with the
  // update in place and 1 when it failed (download, verification or unpacking).
  static int RunLoop();
  static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Set by the start-up before the silent-update thread starts.
  std::wstring fileName;
  std::wstring downloadPath;
  std::wstring downloadFolder;
  std::wstring installFolder;
  std::wstring extension;  // lower case
  std::string expectedSha256;
  // Set by the silent-update thread before it starts the worker.
  std::atomic<GetCloudInfo*> worker{nullptr};

 private:
  ~HideMessageWnd() = default;
  // Registers the class "HideMessageWindow" and creates the message-only window.
  void Create();
  void OnTimer();
  bool Install();

  HWND hwnd_ = nullptr;
  bool timerStarted_ = false;
  bool succeeded_ = false;
};

// Downloads downloadUrl to downloadPath (ANSI) with a worker that reports to the hidden
// window, waits for the worker to end (after the installation, or at once when the
// download failed) and closes the window. Started detached.
void SilentUpdateThread(HWND hwnd, std::string downloadUrl, std::string downloadPath, HideMessageWnd* window,
                        TransferSettings settings);
