// Downloads a 50 MiB package from the stand-in update server over TLS on loopback,
// once with the updater's worker and once with curl's command line, and prints the
// ratio of their times (best of five each, the two taken in turns).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "BenchSupport.h"
#include "GetCloudInfo.h"
#include "TestSupport.h"

using namespace updater_test;

namespace {

constexpr int kRuns = 5;

void DownloadWithWorker(const std::string& url, const fs::path& target, const TransferSettings& settings) {
  std::atomic<bool> complete{false};
  GetCloudInfo worker(url, target.string(), GetCloudInfo::kDownload, settings, [&](int percent) {
    if (percent == 100) complete = true;
  });
  worker.Start();
  while (!complete && !worker.Failed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!complete) std::fprintf(stderr, "worker download failed\n");
}

void DownloadWithCurl(const std::string& url, const fs::path& target, const fs::path& caFile) {
  int status = RunProgram({"/usr/bin/curl", "-sS", "--fail", "--cacert", caFile.string(), "-o", target.string(), url}, {}, 120);
  if (status != 0) std::fprintf(stderr, "curl failed with %d\n", status);
}

// Seconds a download takes into a target that is not there yet; the target is removed
// outside the timing.
std::function<double()> FromScratch(const fs::path& target, const std::function<void()>& download) {
  return [target, download] {
    fs::remove(target);
    return bench::Seconds(download);
  };
}

}  // namespace

int main() {
  UpdateServer server;
  TempFolder folder;
  std::string package(50u << 20, '\0');
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteText(server.dataDir() / "packages" / "big.zip", package);
  std::string url = server.base() + "/packages/big.zip";
  TransferSettings settings;
  settings.caFile = server.caFile().string();
  const fs::path workerFile = folder.path() / "worker.zip", curlFile = folder.path() / "curl.zip";
  const auto best = bench::BestMeasuredInTurns(
      kRuns, {FromScratch(workerFile, [&] { DownloadWithWorker(url, workerFile, settings); }),
              FromScratch(curlFile, [&] { DownloadWithCurl(url, curlFile, server.caFile()); })});
  const double worker = best[0], curl = best[1];
  std::printf("50 MiB package download, best of %d runs: updater %.3f s, curl command line %.3f s, ratio %.2f\n", kRuns,
              worker, curl, worker / curl);
  return 0;
}
