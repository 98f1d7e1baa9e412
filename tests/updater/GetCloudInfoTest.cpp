// The network worker against the stand-in update server over TLS on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "GetCloudInfo.h"
#include "TestSupport.h"

namespace {

using namespace updater_test;

// Runs the GetCloudInfo worker against a local TLS server, after a table check of the percent
// arithmetic that needs no server. WorkerTest publishes a JSON description and a 300 KiB package,
// and SetMode chooses how the server answers. Fetch() and Download() each build a worker, start
// it, poll it and collect its result. A successful download stays busy until its owner ends it, so
// Download() also watches for the 100 percent callback.
struct ProgressCase {
  double total, done;
  int percent;
};

TEST(ProgressPercent, Arithmetic) {
  // The result is cut down to a whole percent and held within 0 to 100: 2 of 3 gives 66, 999 of
  // 1000 gives 99, and 1500 of 1000 gives 100. A total of 0 gives 0 instead of a division by zero.
  const ProgressCase cases[] = {{0, 0, 0},     {0, 500, 0},        {1000, 0, 0},  {1000, 1, 0},
                                {1000, 10, 1}, {1000, 999, 99},    {3, 2, 66},    {1000, 1000, 100},
                                {1000, 1500, 100}, {52428800, 26214400, 50}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

class WorkerTest : public testing::Test {
 protected:
  void SetUp() override {
    settings_.caFile = server_.caFile().string();
    // The short stall limit lets the "slow" mode fail well within the ten seconds that
    // EndsTheWorker allows.
    settings_.stallSeconds = 2;
    // The ${...} marks are placeholders: FetchReadsTheDescription expects the server's real
    // address and the digest of u.zip in their place.
    WriteText(server_.dataDir() / "zrocr_up.json",
              R"({"update":[{"upver":"9.0.0.0","zipurl":"${BASE}/packages/u.zip","zipsha256":"${SHA256:u.zip}","type":2,"on":1}]})");
    package_ = std::string(300 * 1024, 'p');
    // The factor 7 is odd, so each run of 256 bytes holds every byte value, NUL and line ends
    // included. Handling the package as text would show in the comparison.
    for (std::size_t i = 0; i < package_.size(); ++i) package_[i] = static_cast<char>(i * 7);
    WriteText(server_.dataDir() / "packages" / "u.zip", package_);
  }

  UpInfoMap Fetch() {
    GetCloudInfo worker(server_.base() + "/paypage/zrocr/zrocr_up.json", "", GetCloudInfo::kFetch, settings_);
    worker.Start();
    WaitWhileBusy(worker);
    return worker.GetEntries();
  }

  // Downloads u.zip; returns the progress values that arrived and whether the worker failed.
  std::vector<int> Download(bool& failed) {
    std::vector<int> progress;
    std::mutex mutex;
    // Declared after progress and mutex so that it is destroyed before them: its callback holds
    // references to both.
    GetCloudInfo worker(server_.base() + "/packages/u.zip", target_.string(), GetCloudInfo::kDownload, settings_,
                        [&](int percent) {
                          std::lock_guard<std::mutex> lock(mutex);
                          progress.push_back(percent);
                          if (percent == 100) worker_done_ = true;
                        });
    worker.Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop ends when the worker fails and stops being busy, when the callback has seen 100, or
    // at the deadline.
    while (worker.IsBusy() && !worker_done_ && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    failed = worker.Failed();
    failure_ = worker.Failure();
    EXPECT_TRUE(failed || worker.IsBusy()) << "a finished download waits for its owner's quit";
    std::lock_guard<std::mutex> lock(mutex);
    return progress;
  }

  // ASSERT_FALSE needs a function returning void, which is why this wait is separate from Fetch(),
  // which returns the entries.
  static void WaitWhileBusy(GetCloudInfo& worker) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (worker.IsBusy() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(worker.IsBusy());
  }

  UpdateServer server_;
  TempFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // declaration.
  fs::path target_ = folder_.path() / "u.zip";
  TransferSettings settings_;
  std::string package_;
  // Tests that download more than once set this back to false first; a true left from the round
  // before would end the wait in Download() at once.
  bool worker_done_ = false;
  DownloadFailure failure_ = DownloadFailure::kNone;  // of the last download
};

TEST_F(WorkerTest, FetchReadsTheDescription) {
  // A 201 status counts as success just like the normal reply, and the "redirect-https" redirect
  // is followed.
  for (const char* mode : {"", "201", "redirect-https"}) {
    server_.SetMode(mode);
    UpInfoMap entries = Fetch();
    ASSERT_EQ(entries.size(), 1u) << mode;
    EXPECT_EQ(entries[0].zipurl, server_.base() + "/packages/u.zip");
    EXPECT_EQ(entries[0].zipsha256, Sha256Hex(server_.dataDir() / "packages" / "u.zip"));
  }
}

TEST_F(WorkerTest, FetchFailuresGiveNoEntries) {
  for (const char* mode : {"404", "notjson", "redirect"}) {
    server_.SetMode(mode);
    EXPECT_TRUE(Fetch().empty()) << mode;
  }
}

// Only the certificate authority of the settings makes the server trusted, and only
// for the name its certificate carries (127.0.0.1, not localhost).
TEST_F(WorkerTest, FetchVerifiesTheCertificateAndTheHostName) {
  std::string url = server_.base() + "/paypage/zrocr/zrocr_up.json";
  std::string byName = "https://localhost:" + url.substr(url.rfind(':') + 1);
  // Each case spoils one thing: no authority file, an authority file that does not exist, or the
  // right authority with a host name the certificate does not carry.
  struct {
    std::string url, caFile;
  } const cases[] = {{url, ""}, {url, "/nonexistent/ca.pem"}, {byName, server_.caFile().string()}};
  for (const auto& c : cases) {
    TransferSettings settings = settings_;
    settings.caFile = c.caFile;
    GetCloudInfo worker(c.url, "", GetCloudInfo::kFetch, settings);
    worker.Start();
    WaitWhileBusy(worker);
    EXPECT_TRUE(worker.GetEntries().empty()) << c.url << " " << c.caFile;
  }
  // No request was counted, so the connections were given up during the TLS handshake, before any
  // HTTP was sent.
  EXPECT_EQ(server_.RequestCount("/paypage/"), 0);
}

TEST_F(WorkerTest, DownloadWritesTheWholeFileAndThen100) {
  for (const char* mode : {"", "redirect-https"}) {
    server_.SetMode(mode);
    // Clears the result of the round before, so that the second mode cannot pass on the first
    // one's file.
    fs::remove(target_);
    worker_done_ = false;
    bool failed = true;
    std::vector<int> progress = Download(failed);
    ASSERT_FALSE(failed) << mode;
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // A single 100 at the end lets an owner take that value as the signal that the download is
    // complete.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(ReadText(target_), package_);
  }
}

// A run that was cut off leaves the start of the package behind, under the package's name
// or under the name it is written to first; the next download replaces it whole.
TEST_F(WorkerTest, DownloadReplacesAPartialFileOfAnEarlierRun) {
  for (const fs::path& leftover : {target_, fs::path(target_.string() + ".part")}) {
    fs::remove(target_);
    // The leftover starts with 1000 correct bytes and then goes wrong, so resuming after it or
    // appending to it would both give a file that differs from package_.
    WriteText(leftover, package_.substr(0, 1000) + "stale");
    worker_done_ = false;
    bool failed = true;
    Download(failed);
    ASSERT_FALSE(failed) << leftover;
    EXPECT_EQ(ReadText(target_), package_) << leftover;
    EXPECT_FALSE(fs::exists(target_.string() + ".part"));
  }
}

struct FaultCase {
  const char* mode;
  DownloadFailure failure;
};

class DownloadFault : public WorkerTest, public testing::WithParamInterface<FaultCase> {};

// Every failure ends the worker by itself, never posts 100 and leaves no partial file.
// One refused for its size says so: the network is not to blame.
TEST_P(DownloadFault, EndsTheWorker) {
  server_.SetMode(GetParam().mode);
  bool failed = false;
  auto started = std::chrono::steady_clock::now();
  std::vector<int> progress = Download(failed);
  EXPECT_TRUE(failed);
  // Ten seconds is half the deadline in Download(), so a worker that merely hangs until that
  // deadline fails here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_EQ(failure_, GetParam().failure);
}

// The last argument names each test after its mode, so modes must be unique and use only letters,
// digits and underscores; gtest would reject "redirect-https" here.
INSTANTIATE_TEST_SUITE_P(Modes, DownloadFault,
                         testing::Values(FaultCase{"nolength", DownloadFailure::kTransfer},
                                         FaultCase{"cut", DownloadFailure::kTransfer},
                                         FaultCase{"slow", DownloadFailure::kTransfer},
                                         FaultCase{"redirect", DownloadFailure::kTransfer},
                                         FaultCase{"overlong", DownloadFailure::kTooLarge},
                                         FaultCase{"hugesize", DownloadFailure::kTooLarge}),
                         [](const auto& info) { return std::string(info.param.mode); });

// An owner that gives up on a stalled download is not kept waiting by the transfer.
TEST_F(WorkerTest, DestroyingAStalledDownloadReturnsPromptly) {
  server_.SetMode("slow");
  // With a stall limit of 60 seconds, the transfer's own timeout cannot be what makes the
  // destructor return within three.
  settings_.stallSeconds = 60;
  std::atomic<bool> started{false};
  auto worker = std::make_unique<GetCloudInfo>(server_.base() + "/packages/u.zip", target_.string(),
                                               GetCloudInfo::kDownload, settings_, [&](int) { started = true; });
  worker->Start();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The first progress value proves the transfer is under way; otherwise the test would only
  // measure destroying an idle worker.
  ASSERT_TRUE(started);
  auto stopping = std::chrono::steady_clock::now();
  worker.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
}

// The server's sizes are not trusted: a download stops the moment it passes the size it
// was announced with, an announced size beyond the largest download is refused, and a
// description beyond its bound gives no entries.
TEST_F(WorkerTest, RepliesAreReadOnlyUpToTheirBounds) {
  server_.SetMode("overlong");
  bool failed = false;
  Download(failed);
  EXPECT_TRUE(failed);
  // The server can send more than the worker reads, as sockets buffer data, so the bound is 16 MiB
  // and not the package's 300 KiB.
  EXPECT_LT(server_.Tally("package-bytes"), 16 << 20);

  server_.SetMode("hugesize");
  EXPECT_EQ(GetRemoteFileSize(server_.base() + "/packages/u.zip", settings_), -1.0);

  server_.SetMode("hugedoc");
  EXPECT_TRUE(Fetch().empty());
}

TEST_F(WorkerTest, MissingPackageIsAFailure) {
  fs::remove(server_.dataDir() / "packages" / "u.zip");
  bool failed = false;
  Download(failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(WorkerTest, SizesOfRemoteAndLocalFiles) {
  EXPECT_EQ(GetRemoteFileSize(server_.base() + "/packages/u.zip", settings_), static_cast<double>(package_.size()));
  EXPECT_EQ(GetRemoteFileSize(server_.base() + "/packages/none.zip", settings_), -1.0);
  // A reply without a length gives -1, the same as a missing file, so an unknown size is never
  // mistaken for 0.
  server_.SetMode("nolength");
  EXPECT_EQ(GetRemoteFileSize(server_.base() + "/packages/u.zip", settings_), -1.0);
  EXPECT_EQ(GetLocalFileSize((folder_.path() / "none").string()), -1);
  WriteText(folder_.path() / "five", "12345");
  EXPECT_EQ(GetLocalFileSize((folder_.path() / "five").string()), 5);
}

}  // namespace
