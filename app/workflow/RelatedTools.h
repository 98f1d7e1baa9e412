// The two related tools offered on the home page (a PDF converter and a
// picture format converter): a click starts the installed tool, or downloads
// its installer, verifies it against the SHA-256 digest in the settings and
// runs it. Everything the two tools differ in is one row of RelatedToolTable.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

enum RelatedToolId { kPdfConverter = 0, kPictureConverter = 1 };

struct RelatedTool {
  std::wstring installedKey;   // below HKEY_CURRENT_USER; "DisplayIcon" names the program
  std::wstring installerName;  // a bare file name
  std::string downloadPath;    // appended to the [tools] url setting
  std::string digestSetting;   // [tools] key holding the installer's SHA-256 (hexadecimal)
};

// The tools' rows. The names can be changed in the settings ([tools]
// pdf_converter_key, pdf_converter_installer, picture_converter_key,
// picture_converter_installer); an installer name that is not a bare file
// name is replaced by its default.
const RelatedTool& RelatedToolTable(RelatedToolId tool);

// Whether a click finds the tool installed.
struct RelatedToolCheck {
  enum class State {
    NotInstalled,  // the key is missing: offer the download
    Installed,     // program names an existing file
    Unusable,      // the key is there but names no program, or cannot be read
  } state = State::NotInstalled;
  std::wstring program;
};
RelatedToolCheck CheckRelatedTool(const RelatedTool& tool);

// "DisplayIcon" cut at its first "," (an icon index such as ",0" goes).
std::wstring ProgramOfDisplayIcon(const std::wstring& displayIcon);

// The percent shown while downloading: the fraction as a whole percent, less
// 10, never below 0 (so the bar runs 0 to 90 while bytes arrive).
int DownloadProgressPercent(float fractionDone);

// The SHA-256 of the file's bytes, 64 lower-case hexadecimal digits; "" when
// it cannot be read.
std::string FileSha256Hex(const std::wstring& path);
// True only when a digest is expected and the file matches it (case ignored).
bool VerifyInstallerDigest(const std::wstring& path, const std::string& expectedSha256);

enum class InstallOutcome { Installed, DownloadFailed, NotVerified, NotStarted };

// What the user is told of an installer that was not run to its end; toolName is
// the tool's name as its button shows it. Empty for Installed.
std::wstring InstallFailureMessage(InstallOutcome outcome, const std::wstring& toolName);

// What the download thread asks of the main window. The calls come from the
// download thread: the window hands them to its UI thread.
class IRelatedToolHost {
 public:
  virtual ~IRelatedToolHost() = default;
  // true: button padding 2,0,0,0, progress row shown with "0%";
  // false: padding 2,10,0,0, progress row hidden.
  virtual void ShowDownloadRow(RelatedToolId tool, bool downloading) = 0;
  virtual void ShowDownloadProgress(RelatedToolId tool, int percent) = 0;
  // After the row has gone: a click that came to nothing says why. The thread is
  // not held while the user reads it.
  virtual void ShowInstallFailure(RelatedToolId tool, InstallOutcome outcome) = 0;
};

// Fetches url into the file target, reporting the fraction done; true when the
// whole installer arrived, false when the transfer failed. The default goes through webreq.
using InstallerDownload =
    std::function<bool(const std::string& url, const std::wstring& target, const std::function<void(float)>& progress)>;
InstallerDownload WebreqInstallerDownload();

// The SHA-256 the installer of a tool must have; "" when none is known.
using InstallerDigest = std::function<std::string(RelatedToolId tool)>;
// Reads [tools] pdf_converter_sha256 / picture_converter_sha256.
InstallerDigest SettingsInstallerDigest();

class CRelatedTools {
 public:
  CRelatedTools(IRelatedToolHost& host, InstallerDownload download = WebreqInstallerDownload(),
                InstallerDigest digest = SettingsInstallerDigest())
      : host_(host), download_(std::move(download)), digest_(std::move(digest)) {}
  ~CRelatedTools();  // waits for running downloads
  CRelatedTools(const CRelatedTools&) = delete;
  CRelatedTools& operator=(const CRelatedTools&) = delete;

  // The click (OnInstallRelated, OnInstallRelated_Pic): starts the installed
  // tool, or starts the download thread unless one runs for that tool.
  void OnInstallRelated(RelatedToolId tool);
  bool IsDownloading(RelatedToolId tool) const { return downloading_[tool].load(); }
  // Waits for the download threads started so far (for tests and shutdown).
  void WaitForDownloads();

  // The download thread's body (OnDownLoadRelatedProc): download into a new
  // private file, verify, run it ("runas", hidden) and wait, then check again.
  InstallOutcome DownloadAndInstall(RelatedToolId tool);

 private:
  IRelatedToolHost& host_;
  InstallerDownload download_;
  InstallerDigest digest_;
  std::array<std::atomic<bool>, 2> downloading_{};
  std::array<std::thread, 2> threads_;
};
