/*
 * Opens a related tool, or downloads, verifies and runs its installer when the registry has no
 * entry for it. OnInstallRelated decides on the calling thread and gives a download to one thread
 * per tool, which reports to the host and clears the tool's flag in downloading_ at the end. The
 * transfer and the expected digest come from the functions download_ and digest_, for which
 * WebreqInstallerDownload and SettingsInstallerDigest supply implementations.
 */
#include "workflow/RelatedTools.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <openssl/evp.h>

#include "common/Settings.h"
#include "common/WebreqApi.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "workflow/FolderFiles.h"

namespace {

// "setup.exe" passes; "../setup.exe", ".." and "" do not, so a configured name cannot lead to
// another folder.
bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

// The key and the installer name can be replaced in the settings; an installer name that is not a
// bare file name falls back to the built-in one.
RelatedTool MakeTool(const char* prefix, const wchar_t* key, const wchar_t* installer, const char* downloadPath) {
  RelatedTool tool;
  const std::string p(prefix);
  tool.installedKey = Utf8ToWide(ReadSetting("tools", p + "_key", WideToUtf8(key)));
  tool.installerName = Utf8ToWide(ReadSetting("tools", p + "_installer", WideToUtf8(installer)));
  if (!IsBareFileName(tool.installerName)) tool.installerName = installer;
  tool.downloadPath = downloadPath;
  tool.digestSetting = p + "_sha256";
  return tool;
}

void LogInfo(const std::string& text) { LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), text); }

}  // namespace

// The table is built on the first call and then kept, so later changes to these settings are not
// seen. The rows must stand in the order of the RelatedToolId values that index them.
const RelatedTool& RelatedToolTable(RelatedToolId tool) {
  static const std::array<RelatedTool, 2> tools = {
      MakeTool("pdf_converter", L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraPDF转换器",
               L"Brenvik.exe", "/silent/Brenvik.exe"),
      MakeTool("picture_converter",
               L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora图片格式转换器", L"Pixmorrow.exe",
               "/silent/Pixmorrow.exe"),
  };
  return tools[tool];
}

// DisplayIcon may carry an icon index: "C:\x\tool.exe,0" gives "C:\x\tool.exe". Without a comma
// the whole text is kept.
std::wstring ProgramOfDisplayIcon(const std::wstring& displayIcon) {
  return displayIcon.substr(0, displayIcon.find(L','));
}

RelatedToolCheck CheckRelatedTool(const RelatedTool& tool) {
  RelatedToolCheck check;
  HKEY key = nullptr;
  const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, tool.installedKey.c_str(), 0, KEY_READ, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return check;
  // From here on the key exists or could not be opened, so the state stays Unusable until
  // DisplayIcon names a program that is there. OnInstallRelated does not download in that state.
  check.state = RelatedToolCheck::State::Unusable;
  if (opened != ERROR_SUCCESS) return check;
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (RegQueryValueExW(key, L"DisplayIcon", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    // A registry string may be stored without its terminating null, so the last element is forced
    // to one.
    value[MAX_PATH - 1] = L'\0';
    const std::wstring program = ProgramOfDisplayIcon(value);
    if (!program.empty() && PathFileExistsW(program.c_str())) {
      check.state = RelatedToolCheck::State::Installed;
      check.program = program;
    }
  }
  RegCloseKey(key);
  return check;
}

// The first tenth is shown as 0 and the rest is shifted down by 10: 0.05 gives 0, 0.5 gives 40 and
// 1.0 gives 90.
int DownloadProgressPercent(float fractionDone) {
  int percent = static_cast<int>(fractionDone * 100);
  if (percent <= 10) percent = 10;
  return percent - 10;
}

// Hashes the file in chunks, so its size does not matter for memory. Each failure returns "",
// which VerifyInstallerDigest takes as a mismatch.
std::string FileSha256Hex(const std::wstring& path) {
  std::error_code error;
  const std::filesystem::path file = FileSystemPath(path);
  if (!std::filesystem::is_regular_file(file, error)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return {};
  }
  char chunk[65536];
  bool ok = true;
  // The last read usually falls short and sets the fail state, yet gcount still holds its bytes. A
  // file of 70000 bytes is hashed as 65536 and then 4464 before the break.
  while (ok && (in.read(chunk, sizeof chunk) || in.gcount() > 0)) {
    ok = EVP_DigestUpdate(context, chunk, static_cast<size_t>(in.gcount())) == 1;
    if (!in) break;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // Requiring the end of the file keeps a read that stopped on an error from yielding the digest
  // of a partial file.
  ok = ok && !in.bad() && in.eof() && EVP_DigestFinal_ex(context, digest, &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return {};
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

bool VerifyInstallerDigest(const std::wstring& path, const std::string& expectedSha256) {
  // A SHA-256 digest is 64 hex digits, so a missing setting, read as "", is refused before the
  // file is opened.
  if (expectedSha256.size() != 64) return false;
  std::string expected = expectedSha256;
  // FileSha256Hex writes lower-case digits, so upper-case ones in the setting are folded to match.
  for (char& c : expected)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  const std::string actual = FileSha256Hex(path);
  return !actual.empty() && actual == expected;
}

InstallerDownload WebreqInstallerDownload() {
  return [](const std::string& url, const std::wstring& target, const std::function<void(float)>& progress) {
    // A binding of this thread's own: its done flag and progress belong to
    // this download alone, so both tools can download at once.
    WebreqApi binding;
    binding.LoadWebreq();
    if (!binding.http_download_file) return false;
    const std::string ansiTarget = WideToAnsi(target);
    // The download takes an ANSI path; a target that does not survive the round trip would name a
    // different file.
    if (AnsiToWide(ansiTarget) != target) return false;
    // Cleared before the transfer starts, so that a completion reported early is not wiped out.
    binding.done = false;
    binding.http_download_file(url.c_str(), ansiTarget.c_str(), OnDownloadDone, OnDownloadProgress, 0, &binding, 0);
    binding.WaitUntilDone(progress);
    // webreq calls back on failure too, and puts a file in place only when the whole
    // transfer succeeded: the empty file made for it is still there when it failed.
    std::error_code error;
    const auto size = std::filesystem::file_size(FileSystemPath(target), error);
    return !error && size > 0;
  };
}

InstallerDigest SettingsInstallerDigest() {
  return [](RelatedToolId tool) { return ReadSetting("tools", RelatedToolTable(tool).digestSetting, ""); };
}

std::wstring InstallFailureMessage(InstallOutcome outcome, const std::wstring& toolName) {
  static const std::pair<InstallOutcome, const wchar_t*> kMessages[] = {
      {InstallOutcome::DownloadFailed, L"“%s”下载失败，请检查网络后重试!"},
      {InstallOutcome::NotVerified, L"下载的“%s”与原文件不符，没有运行，请稍后重试!"},
      {InstallOutcome::NotStarted, L"“%s”的安装程序无法启动!"},
  };
  for (const auto& [known, message] : kMessages) {
    if (known != outcome) continue;
    std::wstring text = message;
    // Each message must contain "%s": without it find returns npos and replace throws. An outcome
    // without a row, such as Installed, gives "".
    text.replace(text.find(L"%s"), 2, toolName);
    return text;
  }
  return {};
}

// The download threads use this object, so they must end before its members do.
CRelatedTools::~CRelatedTools() { WaitForDownloads(); }

void CRelatedTools::WaitForDownloads() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

void CRelatedTools::OnInstallRelated(RelatedToolId tool) {
  const RelatedToolCheck check = CheckRelatedTool(RelatedToolTable(tool));
  if (check.state == RelatedToolCheck::State::Installed) {
    ShellExecuteW(nullptr, L"open", check.program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  // The state is tested first, so an Unusable tool does not set the flag. exchange tests and sets
  // in one step, so a second click during a download returns here.
  if (check.state != RelatedToolCheck::State::NotInstalled || downloading_[tool].exchange(true)) return;
  // The thread of an earlier download has cleared its flag and is ending.
  if (threads_[tool].joinable()) threads_[tool].join();
  host_.ShowDownloadRow(tool, true);
  // The slot has to be joined by now, because assigning to a joinable std::thread terminates the
  // program.
  threads_[tool] = std::thread([this, tool] {
    const InstallOutcome outcome = DownloadAndInstall(tool);
    host_.ShowDownloadRow(tool, false);
    if (outcome != InstallOutcome::Installed) host_.ShowInstallFailure(tool, outcome);
    // Cleared after the last host call, so a new download cannot show its row before this one has
    // hidden its own.
    downloading_[tool] = false;
  });
}

// Runs on the download thread and blocks until the installer has ended. Once the temporary file
// exists, all outcomes run on to the deletion and the registry check at the end.
InstallOutcome CRelatedTools::DownloadAndInstall(RelatedToolId tool) {
  const RelatedTool& row = RelatedToolTable(tool);
  host_.ShowDownloadProgress(tool, 0);
  const std::wstring target = CreateUniqueTempFile(PathStem(row.installerName), PathExtension(row.installerName));
  if (target.empty()) {
    LogInfo("no temporary file for the related tool installer: " + WideToUtf8(row.installerName));
    return InstallOutcome::DownloadFailed;
  }
  const std::string url = ReadSetting("tools", "url", kDefaultToolsUrl) + row.downloadPath;
  // An empty download_ counts as a failed transfer.
  const bool transferred = download_ && download_(url, target, [this, tool](float fraction) {
    host_.ShowDownloadProgress(tool, DownloadProgressPercent(fraction));
  });
  InstallOutcome outcome = InstallOutcome::Installed;
  // Downloaded code runs only when it is exactly the installer the settings name.
  if (!transferred) {
    outcome = InstallOutcome::DownloadFailed;
    LogInfo("related tool installer download failed: " + url);
  } else if (!VerifyInstallerDigest(target, digest_ ? digest_(tool) : std::string())) {
    // Also the outcome when digest_ is empty or the settings hold no digest, since an empty
    // expected digest is refused.
    outcome = InstallOutcome::NotVerified;
    LogInfo("related tool installer not verified, not run: " + WideToUtf8(row.installerName));
  } else {
    std::error_code error;
    // A freshly written file may lack the execute permission. An error here is not reported; the
    // launch below then shows whether the file can run.
    std::filesystem::permissions(FileSystemPath(target), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    SHELLEXECUTEINFOW info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = target.c_str();
    info.nShow = SW_HIDE;
    if (ShellExecuteExW(&info)) {
      if (info.hProcess) {
        // Waiting lets the installer finish before its file is deleted and the registry is read
        // again.
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
      }
    } else {
      outcome = InstallOutcome::NotStarted;
    }
  }
  DeleteFileW(target.c_str());
  // The installer may have registered the tool: start it as a click would.
  const RelatedToolCheck check = CheckRelatedTool(row);
  if (check.state == RelatedToolCheck::State::Installed)
    ShellExecuteW(nullptr, L"open", check.program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return outcome;
}
