/*
 * Checks how a related tool is started or, if it is not installed, downloaded, verified, installed
 * and then started. CRelatedTools gets its download and its expected digest as functions, so the
 * tests replace both, while RecordingToolHost notes what the user would see and the fixture's
 * launcher notes what would be run. The registry links the steps: CheckRelatedTool reads the entry
 * that RegisterTool writes, either before the click or from the launcher in place of a real
 * installer. Tests that download call WaitForDownloads before reading the recorded events.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "PdfFixtures.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "workflow/RelatedTools.h"

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// Shared by the fake program, the fake download and the expected digest, so a verified download
// must match byte for byte.
constexpr char kInstallerBytes[] = "#!/bin/sh\nexit 0\n";

// Turns each call into a line of text that begins with the tool's number, 0 for the PDF converter
// and 1 for the picture converter, so a test can compare a whole sequence. The mutex is there
// because calls may come from a download's thread.
class RecordingToolHost : public IRelatedToolHost {
 public:
  void ShowDownloadRow(RelatedToolId tool, bool downloading) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::to_string(tool) + (downloading ? " row shown" : " row hidden"));
  }
  void ShowDownloadProgress(RelatedToolId tool, int percent) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::to_string(tool) + " " + std::to_string(percent) + "%");
  }
  void ShowInstallFailure(RelatedToolId tool, InstallOutcome outcome) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::to_string(tool) + " told: " + WideToUtf8(InstallFailureMessage(outcome, L"T")));
  }
  std::mutex mutex;
  std::vector<std::string> events;
};

// Each test gets a registry of its own and records the shell's launches.
class RelatedToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    SetShellLauncher([this](const ShellLaunch& launch) {
      std::lock_guard<std::mutex> lock(mutex_);
      launches_.push_back(launch.verb + " " + launch.argv.at(0));
      // Plays the installer: an elevated launch registers the picture converter as a real setup
      // would, so the check that follows can find its program.
      if (launch.verb == "runas" && installerRegisters_) RegisterTool(kPictureConverter, program_ + ",0");
      return true;
    });
    // An executable, so the shell starts it as a program.
    WriteFileBytes(program_, kInstallerBytes);
    std::filesystem::permissions(program_, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  }
  // The launcher captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { SetShellLauncher(nullptr); }

  // Creates the tool's registry key and, unless displayIcon is empty, its DisplayIcon value. An
  // empty text thus stands for a key without that value.
  static void RegisterTool(RelatedToolId tool, const std::string& displayIcon) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RelatedToolTable(tool).installedKey.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (!displayIcon.empty()) {
      const std::wstring value = Utf8ToWide(displayIcon);
      RegSetValueExW(key, L"DisplayIcon", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * 2));
    }
    RegCloseKey(key);
  }

  std::vector<std::string> Launches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return launches_;
  }

  TempFolder config_;
  TempFolder files_;
  // The space in the name shows whether the path reaches the launcher whole, since the tests
  // compare the first argument with the full path.
  std::string program_ = files_ / "conv tool";
  bool installerRegisters_ = false;
  std::mutex mutex_;
  std::vector<std::string> launches_;
};

// A download that succeeds at once, reporting 5, 50 and 100 percent on the way. It keeps the urls
// pointer, so that vector must outlive the returned function.
InstallerDownload WritesInstaller(std::vector<std::string>* urls = nullptr) {
  return [urls](const std::string& url, const std::wstring& target, const std::function<void(float)>& progress) {
    if (urls) urls->push_back(url);
    progress(0.05f);
    progress(0.5f);
    WriteFileBytes(WideToUtf8(target), kInstallerBytes);
    progress(1.0f);
    return true;
  };
}

// Answers with the same digest whichever tool is asked about.
InstallerDigest Digest(const std::string& sha256) {
  return [sha256](RelatedToolId) { return sha256; };
}

}  // namespace

TEST(RelatedTools, DisplayIconLosesItsIconIndex) {
  EXPECT_EQ(ProgramOfDisplayIcon(L"C:\\Tools\\conv.exe,0"), L"C:\\Tools\\conv.exe");
  EXPECT_EQ(ProgramOfDisplayIcon(L"/opt/conv"), L"/opt/conv");
  EXPECT_EQ(ProgramOfDisplayIcon(L",0"), L"");
}

TEST(RelatedTools, ProgressRunsFromZeroToNinety) {
  // The expected values are the percentage less ten, held at zero from below: 0.05 gives 0, 0.11
  // gives 1 and 0.5 gives 40. The bar therefore stops at 90 when the download is complete.
  const std::pair<float, int> cases[] = {{0.0f, 0}, {0.05f, 0}, {0.11f, 1}, {0.5f, 40}, {1.0f, 90}};
  for (auto [fraction, percent] : cases) EXPECT_EQ(DownloadProgressPercent(fraction), percent) << fraction;
}

TEST(RelatedTools, InstallerMustMatchTheExpectedDigest) {
  TempFolder folder;
  WriteFileBytes(folder / "setup", "abc");
  const std::wstring path = Utf8ToWide(folder / "setup");
  const std::string sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(FileSha256Hex(path), sha);
  EXPECT_TRUE(VerifyInstallerDigest(path, sha));
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Hex digits are compared without regard to case.
  EXPECT_TRUE(VerifyInstallerDigest(path, upper));
  EXPECT_FALSE(VerifyInstallerDigest(path, ""));
  EXPECT_FALSE(VerifyInstallerDigest(path, std::string(64, '0')));
  // A file that cannot be read fails even when the digest is the right one.
  EXPECT_FALSE(VerifyInstallerDigest(Utf8ToWide(folder / "missing"), sha));
}

TEST_F(RelatedToolsTest, RegistryDecidesBetweenStartAndDownload) {
  EXPECT_EQ(CheckRelatedTool(RelatedToolTable(kPdfConverter)).state, RelatedToolCheck::State::NotInstalled);
  RegisterTool(kPdfConverter, "");
  // The key exists but names no program, which is kept apart from a tool that is not installed.
  // The same state follows when the named program is gone.
  EXPECT_EQ(CheckRelatedTool(RelatedToolTable(kPdfConverter)).state, RelatedToolCheck::State::Unusable);
  RegisterTool(kPdfConverter, files_ / "gone,0");
  EXPECT_EQ(CheckRelatedTool(RelatedToolTable(kPdfConverter)).state, RelatedToolCheck::State::Unusable);
  RegisterTool(kPdfConverter, program_ + ",0");
  const RelatedToolCheck check = CheckRelatedTool(RelatedToolTable(kPdfConverter));
  EXPECT_EQ(check.state, RelatedToolCheck::State::Installed);
  EXPECT_EQ(check.program, Utf8ToWide(program_));
  // The other tool has its own key.
  EXPECT_EQ(CheckRelatedTool(RelatedToolTable(kPictureConverter)).state, RelatedToolCheck::State::NotInstalled);

  RecordingToolHost host;
  int downloads = 0;
  // Only counts its calls, to show that an installed tool is started without a download.
  CRelatedTools tools(host, [&](const std::string&, const std::wstring&, const std::function<void(float)>&) {
    ++downloads;
    return false;
  });
  tools.OnInstallRelated(kPdfConverter);
  EXPECT_EQ(Launches(), std::vector<std::string>{"open " + program_});
  EXPECT_EQ(downloads, 0);
}

TEST_F(RelatedToolsTest, VerifiedInstallerRunsAndTheInstalledToolStarts) {
  installerRegisters_ = true;
  RecordingToolHost host;
  std::vector<std::string> urls;
  // The digest is computed from a second file with the same bytes; the inner lambda writes that
  // file before its path is hashed.
  CRelatedTools tools(host, WritesInstaller(&urls), Digest(FileSha256Hex([&] {
                        WriteFileBytes(files_ / "expected", kInstallerBytes);
                        return Utf8ToWide(files_ / "expected");
                      }())));
  tools.OnInstallRelated(kPictureConverter);
  tools.WaitForDownloads();
  EXPECT_EQ(urls, std::vector<std::string>{"http://127.0.0.1:18480/silent/Pixmorrow.exe"});
  const std::vector<std::string> launches = Launches();
  ASSERT_EQ(launches.size(), 2u);
  // The installer must be launched first and elevated; the tool itself is opened only afterwards,
  // from the path the installer registered.
  EXPECT_EQ(launches[0].rfind("runas ", 0), 0u);
  EXPECT_NE(launches[0].find("Pixmorrow"), std::string::npos);
  EXPECT_EQ(launches[1], "open " + program_);
  // The fake download reports three times, as 0, 40 and 90, so the other 0% comes from
  // CRelatedTools itself.
  EXPECT_EQ(host.events, (std::vector<std::string>{"1 row shown", "1 0%", "1 0%", "1 40%", "1 90%", "1 row hidden"}));
  EXPECT_FALSE(tools.IsDownloading(kPictureConverter));
}

// An installer that failed to arrive or does not match is never run, and the click that
// asked for it says so once its row has gone.
TEST_F(RelatedToolsTest, UnverifiedOrMissingInstallerNeverRunsAndIsTold) {
  const InstallerDownload fails = [](const std::string&, const std::wstring&, const std::function<void(float)>&) {
    return false;
  };
  struct Case {
    const char* name;
    InstallerDownload download;
    std::string digest;
    const char* told;
  } cases[] = {
      {"no digest known", WritesInstaller(), "", "下载的“T”与原文件不符，没有运行，请稍后重试!"},
      {"another digest", WritesInstaller(), std::string(64, 'a'), "下载的“T”与原文件不符，没有运行，请稍后重试!"},
      {"download failed", fails, std::string(64, 'a'), "“T”下载失败，请检查网络后重试!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingToolHost host;
    CRelatedTools tools(host, c.download, Digest(c.digest));
    tools.OnInstallRelated(kPdfConverter);
    tools.WaitForDownloads();
    // Guards the index below: with fewer than two events the unsigned size minus two would wrap
    // round.
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events[host.events.size() - 2], "0 row hidden");
    EXPECT_EQ(host.events.back(), std::string("0 told: ") + c.told);
  }
  // Covers all three cases, since the launches add up over the loop.
  EXPECT_TRUE(Launches().empty());
}

TEST_F(RelatedToolsTest, OneDownloadPerToolAtATime) {
  RecordingToolHost host;
  std::mutex gate;
  std::condition_variable opened;
  bool release = false;
  int started = 0;
  CRelatedTools tools(
      host,
      [&](const std::string&, const std::wstring&, const std::function<void(float)>&) {
        // Each download stays here until the test opens the gate, which keeps both tools busy
        // while the clicks are made.
        std::unique_lock<std::mutex> lock(gate);
        ++started;
        opened.notify_all();
        opened.wait(lock, [&] { return release; });
        return false;
      },
      Digest(""));
  tools.OnInstallRelated(kPdfConverter);
  // Ignored, because this tool's download is still running; the next click is for the other tool
  // and starts its own. Two downloads start from three clicks.
  tools.OnInstallRelated(kPdfConverter);
  tools.OnInstallRelated(kPictureConverter);
  {
    std::unique_lock<std::mutex> lock(gate);
    // Waits until both have really started, so the check below does not depend on how fast the
    // threads come up.
    opened.wait(lock, [&] { return started == 2; });
    EXPECT_TRUE(tools.IsDownloading(kPdfConverter));
    release = true;
    opened.notify_all();
  }
  tools.WaitForDownloads();
  EXPECT_EQ(started, 2);
  EXPECT_FALSE(tools.IsDownloading(kPdfConverter));
  // Once idle, a click downloads again.
  tools.OnInstallRelated(kPdfConverter);
  tools.WaitForDownloads();
  // The gate is still open from before, so this third download ends without waiting.
  EXPECT_EQ(started, 3);
}
