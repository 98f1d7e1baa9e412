// zrupdate: keeps one installed product up to date.
//   zrupdate -o=<product key> -e=<product program> [-c=<class>] [-m=1]
// This entry point drives the silent road only: it fetches the product's update
// description, picks the entry that applies, and installs it without a window.
// Settings ([update] in settings.ini beside the program): url (the update-description
// server), ca_file (certificate authorities to trust), stall_seconds (a download that
// moves nothing for that long is given up).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "FileRoutines.h"
#include "GetCloudInfo.h"
#include "HideMessageWnd.h"
#include "LogHelper.h"
#include "UpdateDecision.h"
#include "VersionInfo.h"
#include "common/Settings.h"
#include "common/TextConversion.h"
#include "platform/win32.h"

namespace {

constexpr wchar_t kInstanceMutexPrefix[] = L"01A869E2-5AF2-4F47-9DFB-753EA062261A";

std::map<std::string, std::string> ReadOptions(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    std::string token = argv[i];
    std::size_t start = token.find_first_not_of('-');
    if (start == 0 || start == std::string::npos) continue;
    std::size_t equals = token.find('=', start);
    std::string key = token.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
    std::string value = equals == std::string::npos ? std::string() : token.substr(equals + 1);
    options.emplace(key, value);
  }
  return options;
}

std::wstring ProgramFolder() {
  wchar_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  return GetFolderFromPath(path) + L"/";
}

TransferSettings ReadTransferSettings() {
  TransferSettings settings;
  settings.caFile = ReadSetting("update", "ca_file", kDefaultCaFile);
  long stall = std::atol(ReadSetting("update", "stall_seconds", "60").c_str());
  if (stall > 0) settings.stallSeconds = stall;
  return settings;
}

UpInfoMap FetchEntries(const std::string& product, const TransferSettings& settings) {
  std::string url = ReadSetting("update", "url", kDefaultUpdateUrl) + "/paypage/" + product + "/" + product + "_up.json";
  GetCloudInfo worker(url, "", GetCloudInfo::kFetch, settings);
  worker.Start();
  while (worker.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return worker.GetEntries();
}

// The file name comes from the service: it must stay a bare name in the download folder.
bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

int EndRun(int exitValue) {
  LogHelper::Shutdown();
  return exitValue;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options = ReadOptions(argc, argv);
  if (!options.count("o")) return 1;
  const std::string product = options["o"];
  if (product.empty()) return 0;

  HANDLE instance = CreateMutexW(nullptr, TRUE, (kInstanceMutexPrefix + AnsiToWide(product)).c_str());
  if (!instance || GetLastError() == ERROR_ALREADY_EXISTS) return 0;

  const std::wstring programFolder = ProgramFolder();
  LogHelper::Init("zrupdate", WideToUtf8(programFolder), kLogInfo, 10);
  const TransferSettings settings = ReadTransferSettings();

  UPDATER_LOG("zrupdate", INFO) << "parse cloud file";
  UpInfoMap entries = FetchEntries(product, settings);
  if (entries.empty()) {
    UPDATER_LOG("zrupdate", INFO) << "upinfo 0";
    return EndRun(0);
  }

  const std::wstring productProgram = programFolder + AnsiToWide(options["e"]);
  UpdateDecision decision = DecideUpdate(entries, GetFileVersionStringA(productProgram));
  if (decision.downloadUrl.empty()) {
    UPDATER_LOG("zrupdate", INFO) << "up_url 0";
    return EndRun(0);
  }
  if (decision.showWindow) {
    UPDATER_LOG("zrupdate", INFO) << "update window not available";
    return EndRun(0);
  }

  std::wstring downloadFolder;
  wchar_t temporary[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, temporary) > 0) {
    downloadFolder = std::wstring(temporary);
    if (!downloadFolder.ends_with(L'/')) downloadFolder += L'/';
    downloadFolder += L"zrupdate/";
    std::error_code error;
    std::filesystem::create_directories(WideToUtf8(downloadFolder), error);
    std::filesystem::permissions(WideToUtf8(downloadFolder), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  }
  const std::wstring fileName = GetFileNameFromPath(AnsiToWide(decision.downloadUrl));
  if (!IsBareFileName(fileName)) {
    UPDATER_LOG("zrupdate", ERROR) << "download address names no file";
    return EndRun(0);
  }
  const std::wstring downloadPath = downloadFolder + fileName;
  std::wstring extension = GetFileExt(fileName);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; });
  ForceDeleteFile(downloadPath, true);

  auto* window = new HideMessageWnd();
  window->fileName = fileName;
  window->downloadPath = downloadPath;
  window->downloadFolder = downloadFolder;
  window->installFolder = GetFolderFromPath(productProgram);
  window->extension = extension;
  window->expectedSha256 = decision.expectedSha256;
  HWND hwnd = window->GetHWND();
  if (!hwnd) {
    UPDATER_LOG("zrupdate", ERROR) << "cannot create the hidden window";
    return EndRun(1);
  }
  std::thread(SilentUpdateThread, hwnd, decision.downloadUrl, base_wstring2string(downloadPath), window, settings).detach();
  if (HideMessageWnd::RunLoop() != 0) UPDATER_LOG("zrupdate", ERROR) << "silent update failed";
  UPDATER_LOG("zrupdate", INFO) << "APP Exit!";
  return EndRun(1);
}
