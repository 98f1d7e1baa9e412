/*
 * Carries one updater run from the command line to its exit value. The product key selects the
 * instance mutex and the source of the update entries, a local test file or the server;
 * DecideUpdate reduces the entries to one decision, and ChooseRoad sends it to the hidden window,
 * to TipWnd or to a stop. Each step can end the run early, and since COM is initialized first,
 * every later exit has to undo that: directly while the log is not yet up, through EndRun
 * afterwards.
 */
#include "UpdaterApp.h"

#include <chrono>
#include <thread>

#include "CmdLineParser.h"
#include "DownloadTarget.h"
#include "DuiLib/SkinFailure.h"
#include "DuiLib/UIlib.h"
#include "FileRoutines.h"
#include "GetCloudInfo.h"
#include "HideMessageWnd.h"
#include "LogHelper.h"
#include "TipWnd.h"
#include "UpdateDecision.h"
#include "UpdateInfoParser.h"
#include "VersionInfo.h"
#include "common/Settings.h"
#include "common/TextConversion.h"
#include "platform/com.h"
#include "platform/win32.h"

namespace {

constexpr wchar_t kInstanceMutexPrefix[] = L"01A869E2-5AF2-4F47-9DFB-753EA062261A";
constexpr WORD kSkinResourceId = 131;
constexpr int kExitNoDisplay = 2;
// The silent road ended without the update in place (download, check or installation).
constexpr int kExitUpdateFailed = 3;
// The update window's skin archive is damaged.
constexpr int kExitUnreadableSkin = 4;

TransferSettings ReadTransferSettings() {
  TransferSettings settings;
  settings.caFile = ReadSetting("update", "ca_file", kDefaultCaFile);
  long stall = std::atol(ReadSetting("update", "stall_seconds", "60").c_str());
  // Text that is not a number reads as 0, so it leaves the default in place just as 0 or a
  // negative value does.
  if (stall > 0) settings.stallSeconds = stall;
  return settings;
}

UpInfoMap FetchEntries(const std::string& url, const TransferSettings& settings) {
  GetCloudInfo worker(url, "", GetCloudInfo::kFetch, settings);
  // The worker runs in the background and is polled every 10 ms; the caller blocks meanwhile,
  // before any window exists.
  worker.Start();
  while (worker.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return worker.GetEntries();
}

// The mutex is held until the process ends; a second updater of the product raises the
// first one's window, if it shows one, and leaves.
bool TakeProductInstance(const std::wstring& productKey) {
  HANDLE instance = CreateMutexW(nullptr, TRUE, (kInstanceMutexPrefix + productKey).c_str());
  // For a name that already exists CreateMutexW still returns a handle, so only the error code,
  // read right after the call, tells the first updater from the second.
  if (instance && GetLastError() != ERROR_ALREADY_EXISTS) return true;
  if (HWND window = FindWindowW(TipWnd::kClassName, TipWnd::kTitle)) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetForegroundWindow(window);
  }
  return false;
}

int RunSilentRoad(const UpdateDecision& decision, const DownloadTarget& target, const std::wstring& installFolder,
                  const TransferSettings& settings) {
  // Filled in completely before the thread is started, because the thread receives this pointer.
  auto* window = new HideMessageWnd();
  window->fileName = target.fileName;
  window->downloadPath = target.path;
  window->downloadFolder = target.folder;
  window->installFolder = installFolder;
  window->extension = target.extension;
  window->expectedSha256 = decision.expectedSha256;
  HWND hwnd = window->GetHWND();
  if (!hwnd) {
    UPDATER_LOG("zrupdate", ERROR) << "cannot create the hidden window";
    return kExitUpdateFailed;
  }
  std::thread(SilentUpdateThread, hwnd, decision.downloadUrl, base_wstring2string(target.path), window, settings)
      .detach();
  // The loop's 0 stands for success and becomes the exit value 1; any other result becomes
  // kExitUpdateFailed.
  if (HideMessageWnd::RunLoop() == 0) return 1;
  UPDATER_LOG("zrupdate", ERROR) << "silent update failed";
  return kExitUpdateFailed;
}

// Returns the run's exit value: 0 when the skin archive is missing, 1 once the window
// has closed.
int RunWindowRoad(TipWndSetup setup) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return 0;
  // The skin is checked before the window is made, so a damaged archive ends the run with its own
  // exit value and no window.
  if (!DuiLib::CPaintManagerUI::SetResourceZip(bytes, SizeofResource(nullptr, resource)) ||
      !DuiLib::SkinLayoutReadable(TipWnd::kSkinFile)) {
    DuiLib::ReportUnreadableSkin("zrupdate", [](const std::string& line) { UPDATER_LOG("zrupdate", ERROR) << line; });
    return kExitUnreadableSkin;
  }
  auto* window = new TipWnd(std::move(setup));
  if (!window->Create(nullptr, TipWnd::kTitle, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 400, 446)) {
    UPDATER_LOG("zrupdate", ERROR) << "cannot create the update window";
    delete window;
  } else {
    window->CenterWindow();
    SetWindowPos(window->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // TipWnd deletes itself in OnFinalMessage, so the pointer must not be used after this call.
    window->ShowModal();
  }
  // The skin was set from these bytes, so they are released only when the window is done with
  // them.
  FreeResource(loaded);
  return 1;
}

// The end of a run once the log is up.
int EndRun(int exitValue) {
  // Logging has to be finished before this call, so callers write their last line first.
  LogHelper::Shutdown();
  CoUninitialize();
  return exitValue;
}

}  // namespace

std::string BuildUpdateInfoUrl(const std::string& productKey) {
  // The key appears twice: zrocr gives the path /paypage/zrocr/zrocr_up.json below the configured
  // base.
  return ReadSetting("update", "url", kDefaultUpdateUrl) + "/paypage/" + productKey + "/" + productKey + "_up.json";
}

UpInfoMap ReadTestEntries(const std::wstring& programFolder, const std::wstring& productKey, bool& usedTestFile) {
  UpInfoMap entries;
  // Set from the switch in test.ini alone: when the test file then cannot be read or parsed, the
  // entries stay empty and the caller ends the run instead of asking the server.
  usedTestFile = GetPrivateProfileIntW(L"test", L"on", 0, (programFolder + L"test.ini").c_str()) == 1;
  if (!usedTestFile) return entries;
  UPDATER_LOG("zrupdate", INFO) << "parse test file";
  std::string text;
  if (!ReadWholeFile(base_wstring2string(programFolder + productKey + L"_up.json"), text)) {
    UPDATER_LOG("zrupdate", ERROR) << "read test file error";
  } else if (!ParseUpdateInfo(text, entries)) {
    UPDATER_LOG("zrupdate", ERROR) << "parse test file error";
  }
  return entries;
}

int RunUpdater(const std::wstring& commandLine) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 0;
  CmdLineParser parser;
  parser.Parse(commandLine);
  if (parser.Count(L"o") == 0) {
    CoUninitialize();
    return 1;
  }
  const std::wstring product = parser.GetValue(L"o");
  // The key names a mutex, a URL path and a file beside the program.
  if (!IsPlainWord(product) || !TakeProductInstance(product)) {
    CoUninitialize();
    return 0;
  }
  // Runs only after the instance is taken, so a second updater of the product leaves before it
  // could clear away the first one's download.
  RemoveStaleDownloads();

  DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  std::wstring programFolder = DuiLib::CPaintManagerUI::GetInstancePath().GetData();
  // Paths below are built by plain concatenation and rely on this separator.
  if (!programFolder.ends_with(L'/')) programFolder += L'/';
  // The log is up from here on, so the exits below go through EndRun.
  LogHelper::Init("zrupdate", WideToUtf8(programFolder), kLogInfo, 10);
  const TransferSettings settings = ReadTransferSettings();

  bool usedTestFile = false;
  UpInfoMap entries = ReadTestEntries(programFolder, product, usedTestFile);
  if (!usedTestFile) {
    UPDATER_LOG("zrupdate", INFO) << "parse cloud file";
    entries = FetchEntries(BuildUpdateInfoUrl(WideToAcp(product)), settings);
  }
  if (entries.empty()) {
    UPDATER_LOG("zrupdate", INFO) << "upinfo 0";
    return EndRun(0);
  }

  // Any value of m other than 1 counts as an automatic check, which ChooseRoad stops for a
  // manual-only entry that asks for the window.
  const bool userAsked = parser.GetValue(L"m") == L"1";
  const std::wstring programName = parser.GetValue(L"e");
  // The program is one file beside the updater; it is restarted after an update.
  if (!IsBareFileName(programName)) {
    UPDATER_LOG("zrupdate", ERROR) << "product program is not a bare file name";
    return EndRun(0);
  }
  const std::wstring productProgram = programFolder + programName;
  const std::string currentVersion = GetFileVersionStringA(productProgram);
  UpdateDecision decision = DecideUpdate(entries, currentVersion);
  // Empty when no entry passed, and also when those that passed had a type other than 1 or 2 or
  // gave no address.
  if (decision.downloadUrl.empty()) {
    UPDATER_LOG("zrupdate", INFO) << "up_url 0";
    return EndRun(0);
  }
  const UpdateRoad road = ChooseRoad(decision, userAsked);
  // The window road shows the update to a person: without a display it ends before
  // anything is downloaded. The silent road needs none.
  if (road == UpdateRoad::kWindow && !RequireDisplay("zrupdate")) {
    UPDATER_LOG("zrupdate", ERROR) << "no display for the update window";
    return EndRun(kExitNoDisplay);
  }

  const DownloadTarget target = MakeDownloadTarget(AnsiToWide(decision.downloadUrl), PrepareDownloadFolder());
  // The file name comes from the download address, so it is checked before the path is used for
  // deleting and writing.
  if (!IsBareFileName(target.fileName)) {
    UPDATER_LOG("zrupdate", ERROR) << "download address names no file";
    return EndRun(0);
  }
  // Clears a leftover for both roads; TipWnd does it again before each attempt.
  ForceDeleteFile(target.path, true);
  const std::wstring installFolder = GetFolderFromPath(productProgram);

  int exitValue = 1;
  switch (road) {
    case UpdateRoad::kManualOnlyStop:
      UPDATER_LOG("zrupdate", INFO) << "only_manual but 0";
      return EndRun(0);
    case UpdateRoad::kSilent:
      exitValue = RunSilentRoad(decision, target, installFolder, settings);
      break;
    case UpdateRoad::kWindow: {
      // The values follow the member order of TipWndSetup. Several neighbours have the same type,
      // so two swapped ones would still compile.
      TipWndSetup setup{decision.downloadUrl, decision.expectedSha256, target.path, target.folder, installFolder,
                        target.extension, productProgram, decision.notes, product, AnsiToWide(currentVersion),
                        AnsiToWide(decision.newVersion), settings};
      exitValue = RunWindowRoad(std::move(setup));
      // 1 means that the window road ran to its end; the skin's exit values are returned as they
      // are.
      if (exitValue != 1) return EndRun(exitValue);
      break;
    }
  }
  UPDATER_LOG("zrupdate", INFO) << "APP Exit!";
  return EndRun(exitValue);
}
