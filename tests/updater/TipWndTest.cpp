// The update window without a display: built from the real skin archive, fed progress
// and results as the worker and the unpack thread send them, clicked with mouse
// messages, with process starts and shell requests recorded instead of run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "TestSupport.h"
#include "TipWnd.h"
#include "UpdateMessages.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/time.h"
#include "platform/win32.h"

namespace {

using namespace updater_test;
using namespace DuiLib;

const std::string& SkinArchive() {
  static const std::string bytes = ReadText(ZRUPDATE_SKIN_ARCHIVE);
  return bytes;
}

// How long a window may take to get somewhere on a busy machine: a bound for a test
// that fails, never a pause for one that passes.
constexpr int kLongestWait = 30000;

template <typename Predicate>
bool WaitFor(Predicate predicate, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// One update window running modally on a thread of its own, as on the updater's main thread.
class RunningWindow {
 public:
  explicit RunningWindow(TipWndSetup setup) {
    std::promise<void> created;
    thread_ = std::thread([this, setup = std::move(setup), &created]() mutable {
      auto* window = new TipWnd(std::move(setup));
      window->Create(nullptr, TipWnd::kTitle, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 400, 446);
      window_ = window;
      hwnd_ = window->GetHWND();
      created.set_value();
      result_ = static_cast<int>(window->ShowModal());
      closed_ = true;
    });
    created.get_future().wait();
  }
  ~RunningWindow() {
    if (!closed_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }

  CControlUI* Control(const wchar_t* name) { return window_->GetPaintManager()->FindControl(name); }
  bool Visible(const wchar_t* name) { return Control(name)->IsVisible(); }
  // The rich edit keeps its lines apart with "\r", as on Windows.
  std::wstring Text(const wchar_t* name) {
    std::wstring text = Control(name)->GetText().GetData();
    for (wchar_t& c : text)
      if (c == L'\r') c = L'\n';
    return text;
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) { return SendMessageW(hwnd_, message, wParam, lParam); }
  void Click(const wchar_t* name) {
    // Any mouse message lays the window out, so the control's place is known after it.
    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    const RECT& rc = Control(name)->GetPos();
    LPARAM point = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, point);
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, point);
  }
  HWND Hwnd() const { return hwnd_; }
  bool WaitClosed() { return WaitFor([this] { return closed_.load(); }, kLongestWait); }
  // Waits until the window shows what the predicate looks for, then until its thread has
  // handled the message that began the change: one message changes several controls, and
  // which of them a reader on another thread sees changed first is not fixed. A message
  // sent from here is handled only between the window's messages.
  template <typename Predicate>
  bool WaitUntil(Predicate predicate) {
    if (!WaitFor(predicate, kLongestWait)) return false;
    SendMessageW(hwnd_, WM_NULL, 0, 0);
    return true;
  }
  int result() const { return result_; }

 private:
  std::thread thread_;
  TipWnd* window_ = nullptr;
  HWND hwnd_ = nullptr;
  std::atomic<bool> closed_{false};
  std::atomic<int> result_{-1};
};

class TipWndTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    ASSERT_FALSE(SkinArchive().empty());
    CPaintManagerUI::SetResourceZip(SkinArchive().data(), static_cast<unsigned>(SkinArchive().size()));
    SetProcessStartRecorderForTesting([this](const ProcessStartRequest& request) {
      std::lock_guard lock(mutex_);
      starts_.push_back(request);
      return true;
    });
    SetShellLauncher([this](const ShellLaunch& launch) {
      std::lock_guard lock(mutex_);
      launches_.push_back(launch);
      return true;
    });
    fs::create_directories(install_);
    fs::create_directories(downloads_);
  }
  void TearDown() override {
    SetProcessStartRecorderForTesting({});
    SetShellLauncher({});
  }

  TipWndSetup Setup(const std::string& fileName) {
    TipWndSetup setup;
    setup.downloadPath = Utf8ToWide((downloads_ / fileName).string());
    setup.downloadFolder = Utf8ToWide(downloads_.string()) + L"/";
    setup.installFolder = Utf8ToWide(install_.string());
    setup.extension = Utf8ToWide(fs::path(fileName).extension().string().substr(1));
    // A name no real process has, since the restart ends every process of that name.
    setup.productProgramPath = Utf8ToWide((install_ / ("zrprod-" + std::to_string(::getpid()))).string());
    setup.productKey = L"zrocr";
    setup.currentVersion = L"1.0.0.5";
    setup.newVersion = L"1.0.1.0";
    return setup;
  }

  // The window's setup for the server's package u.zip, with its published digest.
  TipWndSetup ServedSetup(const UpdateServer& server) {
    TipWndSetup setup = Setup("u.zip");
    setup.downloadUrl = server.base() + "/packages/u.zip";
    setup.expectedSha256 = Sha256Hex(server.dataDir() / "packages" / "u.zip");
    setup.transfer.caFile = server.caFile().string();
    return setup;
  }

  std::mutex mutex_;
  std::vector<ProcessStartRequest> starts_;
  std::vector<ShellLaunch> launches_;
  TempFolder folder_;
  fs::path install_ = folder_.path() / "program";
  fs::path downloads_ = folder_.path() / "downloads";
};

TEST_F(TipWndTest, StartShowsVersionsNotesAndTheProductsRow) {
  struct Case {
    const wchar_t* key;
    std::map<int, std::string> notes;
    const wchar_t* logo;
    const wchar_t* name;
    const wchar_t* content;
  };
  const Case cases[] = {
      {L"zrocr", {{0, "one"}, {1, WideToAnsi(L"二")}, {2, "three"}}, L"logo_ocr.png", L"VelmoraOCR文字识别",
       L"one\n二\nthree"},
      {L"unknown", {}, L"logo_default.png", L"Velmora产品", L""},
  };
  for (const Case& c : cases) {
    TipWndSetup setup = Setup("u.zip");
    setup.productKey = c.key;
    setup.notes = c.notes;
    RunningWindow window(setup);
    EXPECT_EQ(window.Text(L"curver"), L"当前版本：1.0.0.5");
    EXPECT_EQ(window.Text(L"updatever"), L"更新版本：1.0.1.0");
    EXPECT_EQ(std::wstring(window.Control(L"logo")->GetBkImage().GetData()), c.logo);
    EXPECT_EQ(window.Text(L"upname"), c.name);
    EXPECT_EQ(window.Text(L"content"), c.content);
    EXPECT_TRUE(window.Visible(L"update"));
    EXPECT_FALSE(window.Visible(L"reboot"));
    EXPECT_FALSE(window.Visible(L"v_process"));
    window.Click(L"closebtn");
    ASSERT_TRUE(window.WaitClosed());
    EXPECT_EQ(window.result(), 1);
  }
}

// The window moves to the suggested place; a second change right after the first is dropped.
TEST_F(TipWndTest, DpiChangeScalesAndPlacesTheWindowOnce) {
  // The burst must fall inside the debounce however slowly a busy machine delivers it.
  SetTickSourceForTesting([] { return ULONGLONG{5'000'000}; });
  struct RealClockAfterwards {
    ~RealClockAfterwards() { SetTickSourceForTesting({}); }
  } realClockAfterwards;
  RunningWindow window(Setup("u.zip"));
  RECT suggested{30, 40, 630, 709};
  window.Send(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT burst{0, 0, 800, 892};
  window.Send(WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&burst));
  RECT rc;
  ASSERT_TRUE(GetWindowRect(window.Hwnd(), &rc));
  EXPECT_EQ(rc.left, 30);
  EXPECT_EQ(rc.top, 40);
  EXPECT_EQ(rc.right - rc.left, 600);
  EXPECT_EQ(rc.bottom - rc.top, 669);
  EXPECT_EQ(window.Control(L"update")->GetManager()->GetDPIObj()->GetScale(), 150);
}

// 100 leaves the bar where it was; a package that is no archive brings the offer back
// and says that it is damaged.
TEST_F(TipWndTest, ProgressMovesTheBarAndABadPackageOffersTheUpdateAgain) {
  WriteText(downloads_ / "u.zip", "not an archive");
  TipWndSetup setup = Setup("u.zip");
  setup.expectedSha256 = Sha256Hex(downloads_ / "u.zip");
  RunningWindow window(setup);
  auto* bar = static_cast<CProgressUI*>(window.Control(L"jindu"));
  window.Send(WM_UPDATE_PROGRESS, 37);
  EXPECT_EQ(bar->GetValue(), 37);
  window.Send(WM_UPDATE_PROGRESS, 100);
  window.Send(WM_UPDATE_PROGRESS, 100);
  EXPECT_EQ(bar->GetValue(), 37);
  // A result brings the restart button; the unpack thread's own result, three seconds
  // after the first 100, takes it back.
  window.Send(WM_UPDATE_DONE, 1);
  ASSERT_TRUE(window.Visible(L"reboot"));
  ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"update"); }));
  EXPECT_FALSE(window.Visible(L"reboot"));
  EXPECT_TRUE(window.Control(L"closebtn")->IsEnabled());
  EXPECT_TRUE(window.Visible(L"failure"));
  EXPECT_EQ(window.Text(L"failure"), kPackageDamagedText);
  EXPECT_TRUE(fs::is_empty(install_));
}

// A package or an installer that is not the published one says that it failed its
// check, not that the network failed, and is removed.
TEST_F(TipWndTest, APackageThatFailsItsCheckSaysSo) {
  for (const char* name : {"u.zip", "setup.run"}) {
    SCOPED_TRACE(name);
    WriteText(downloads_ / name, "not what was published");
    TipWndSetup setup = Setup(name);
    setup.expectedSha256 = std::string(64, '0');
    RunningWindow window(setup);
    window.Send(WM_UPDATE_PROGRESS, 100);
    ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"failure"); }));
    EXPECT_EQ(window.Text(L"failure"), kPackageCheckFailedText);
    EXPECT_TRUE(window.Visible(L"update"));
    EXPECT_FALSE(fs::exists(downloads_ / name));
    EXPECT_TRUE(fs::is_empty(install_));
  }
}

// Downloaded over TLS from the stand-in server, unpacked over the program folder (the
// package lists no folder items), then the product is ended and started again.
TEST_F(TipWndTest, PackageRoadInstallsAndRestartsTheProduct) {
  UpdateServer server;
  WriteZip(server.dataDir() / "packages" / "u.zip", {{"dir/a.txt", "new a"}, {"readme.txt", "new"}});
  TipWndSetup setup = ServedSetup(server);
  WriteText(install_ / "readme.txt", "old");
  RunningWindow window(setup);

  window.Click(L"update");
  EXPECT_TRUE(window.Visible(L"v_process"));
  EXPECT_FALSE(window.Visible(L"update"));
  EXPECT_FALSE(window.Control(L"closebtn")->IsEnabled());
  ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"reboot"); }));
  EXPECT_TRUE(window.Control(L"closebtn")->IsEnabled());
  EXPECT_EQ(ReadText(install_ / "dir" / "a.txt"), "new a");
  EXPECT_EQ(ReadText(install_ / "readme.txt"), "new");

  window.Click(L"reboot");
  ASSERT_TRUE(window.WaitClosed());
  EXPECT_EQ(window.result(), 1);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].program, setup.productProgramPath);
  EXPECT_TRUE(starts_[0].arguments.empty());
  EXPECT_TRUE(launches_.empty());
}

// A refused package says why, changes nothing in the program folder, offers the update
// again and does not stay in the download folder; one announced past the largest
// download is not fetched at all, and that is not the network's fault.
TEST_F(TipWndTest, RefusedPackageSaysWhy) {
  UpdateServer server;
  const fs::path package = server.dataDir() / "packages" / "u.zip";
  struct Case {
    const char* what;
    std::function<void()> write;
    std::int64_t largestDownload;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"an item outside the program folder",
       [&] { WriteZip(package, {{"a.txt", "new a"}, {"../escape.txt", "out"}}); }, kLargestDownload,
       kPackageUnsafeText},
      {"an item whose sizes lie", [&] { WriteLyingPackage(package, "new a"); }, kLargestDownload,
       kPackageDamagedText},
      {"an archive cut short",
       [&] {
         WriteZip(package, {{"a.txt", "new a"}, {"b.txt", std::string(4000, 'b')}});
         fs::resize_file(package, fs::file_size(package) / 2);
       },
       kLargestDownload, kPackageDamagedText},
      {"announced past the largest download", [&] { WriteZip(package, {{"a.txt", "new a"}}); }, 16,
       kPackageTooLargeText},
  };
  WriteText(install_ / "a.txt", "old a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    TipWndSetup setup = ServedSetup(server);
    setup.transfer.largestDownload = c.largestDownload;
    RunningWindow window(setup);
    window.Click(L"update");
    ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"failure"); }));
    EXPECT_EQ(window.Text(L"failure"), c.text);
    EXPECT_TRUE(window.Visible(L"update"));
    EXPECT_FALSE(window.Visible(L"reboot"));
    EXPECT_TRUE(window.Control(L"closebtn")->IsEnabled());
    EXPECT_EQ(ReadText(install_ / "a.txt"), "old a");
    EXPECT_EQ(std::distance(fs::directory_iterator(install_), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(folder_.path() / "escape.txt"));
    EXPECT_TRUE(fs::is_empty(downloads_));
  }
}

TEST_F(TipWndTest, FailedDownloadOffersTheUpdateAgain) {
  UpdateServer server;
  WriteZip(server.dataDir() / "packages" / "u.zip", {{"a.txt", "a"}});
  server.SetMode("cut");
  TipWndSetup setup = ServedSetup(server);
  setup.transfer.stallSeconds = 2;
  RunningWindow window(setup);
  EXPECT_FALSE(window.Visible(L"failure"));
  window.Click(L"update");
  ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"update"); }));
  EXPECT_TRUE(window.Control(L"closebtn")->IsEnabled());
  EXPECT_TRUE(window.Visible(L"failure"));
  EXPECT_FALSE(fs::exists(install_ / "a.txt"));
  // Trying again takes the failure away while the download runs.
  window.Click(L"update");
  EXPECT_FALSE(window.Visible(L"failure"));
}

// An installer is verified when the download is complete and again right before it
// is run elevated; a file that fails either check is removed and never run.
TEST_F(TipWndTest, InstallerRunsElevatedOnlyWhileItMatchesItsDigest) {
  for (bool alteredAfterCheck : {false, true}) {
    SCOPED_TRACE(alteredAfterCheck);
    WriteText(downloads_ / "setup.run", "#!/bin/sh\n");
    TipWndSetup setup = Setup("setup.run");
    setup.expectedSha256 = Sha256Hex(downloads_ / "setup.run");
    RunningWindow window(setup);
    window.Send(WM_UPDATE_PROGRESS, 100);
    ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"reboot"); }));
    EXPECT_TRUE(fs::is_empty(install_));
    if (alteredAfterCheck) WriteText(downloads_ / "setup.run", "#!/bin/sh\nrm -rf ~\n");
    window.Click(L"reboot");
    ASSERT_TRUE(window.WaitClosed());
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(starts_.empty());
    if (alteredAfterCheck) {
      EXPECT_TRUE(launches_.empty());
      EXPECT_FALSE(fs::exists(downloads_ / "setup.run"));
    } else {
      ASSERT_EQ(launches_.size(), 1u);
      EXPECT_EQ(launches_[0].verb, "runas");
      EXPECT_EQ(launches_[0].argv, std::vector<std::string>{(downloads_ / "setup.run").string()});
      launches_.clear();
    }
  }
}

TEST_F(TipWndTest, InstallerThatFailsItsDigestIsRemovedAndNotOffered) {
  WriteText(downloads_ / "setup.run", "#!/bin/sh\n");
  TipWndSetup setup = Setup("setup.run");
  setup.expectedSha256 = std::string(64, '0');
  RunningWindow window(setup);
  window.Send(WM_UPDATE_PROGRESS, 100);
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(downloads_ / "setup.run"); }, kLongestWait));
  ASSERT_TRUE(window.WaitUntil([&] { return window.Visible(L"update"); }));
  EXPECT_FALSE(window.Visible(L"reboot"));
}

}  // namespace
