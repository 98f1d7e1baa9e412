// ZROCR's entry: log set-up, one instance per user, the skin archive, the main
// window and its message loop, and the shut-down after it.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "DiviruWords.h"
#include "LogConfig.h"
#include "workflow/SessionTemp.h"
#include "SkinArchive.h"
#include "DuiLib/SkinFailure.h"
#include "platform/com.h"
#include "platform/memory.h"
#include "platform/win32.h"

namespace {

constexpr int kExitUnreadableSkin = 3;

// The properties file exists only while ZROCR runs, and the session's temporary folder
// goes with it.
int EndRun(const LogConfig& logConfig, int exitValue) {
  RemoveSessionTempFolder();
  DeleteFileW(logConfig.propertiesPath.c_str());
  log4cplus::Logger::shutdown();
  return exitValue;
}

}  // namespace

int wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
  // Before anything is written: without a display nothing of this run would be seen.
  if (!RequireDisplay("ZROCR")) return 1;
  ReturnLargeBlocksWhenFreed();
  LogConfig logConfig;
  InitLogConfig(logConfig);
  std::wstring logPath = GetLogFilePath(logConfig);

  CreateMutexW(nullptr, FALSE, L"ZROCR");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  RemoveStaleSessionFolders();

  DuiLib::CShadowUI::Initialize(instance);
  DuiLib::CPaintManagerUI::SetInstance(instance);
  if (!UseZrocrSkinArchive()) {
    DuiLib::ReportUnreadableSkin(
        "ZROCR", [](const std::string& line) { LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), line.c_str()); });
    return EndRun(logConfig, kExitUnreadableSkin);
  }

  if (FAILED(CoInitialize(nullptr))) return 0;

  // Lives to the end of the process: workers may still hold it when the loop ends.
  auto* window = new CDiviruWords(logPath);
  window->Create(nullptr, L"ZROCR", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES);
  window->ShowWindow(show != 0, true);
  window->CenterWindow();
  DuiLib::CPaintManagerUI::MessageLoop();

  window->FinishWordOutputs();
  CoUninitialize();
  return EndRun(logConfig, 0);
}

int main() { return wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL); }
