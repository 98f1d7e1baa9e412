// Downloads a 50 MiB package from the stand-in update server over TLS on loopback,
// once with the updater's worker and once with curl's command line, and prints the
// ratio of their times (best of three each).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "GetCloudInfo.h"
#include "TestSupport.h"

using namespace updater_test;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double TimeWorker(const std::string& url, const fs::path& target, const TransferSettings& settings) {
  fs::remove(target);
  std::atomic<bool> complete{false};
  auto started = Clock::now();
  GetCloudInfo worker(url, target.string(), GetCloudInfo::kDownload, settings, [&](int percent) {
    if (percent == 100) complete = true;
  });
  worker.Start();
  while (!complete && !worker.Failed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double elapsed = Seconds(Clock::now() - started);
  if (!complete) std::fprintf(stderr, "worker download failed\n");
  return elapsed;
}

double TimeCurl(const std::string& url, const fs::path& target, const fs::path& caFile) {
  fs::remove(target);
  auto started = Clock::now();
  int status = RunProgram({"/usr/bin/curl", "-sS", "--fail", "--cacert", caFile.string(), "-o", target.string(), url}, {}, 120);
  double elapsed = Seconds(Clock::now() - started);
  if (status != 0) std::fprintf(stderr, "curl failed with %d\n", status);
  return elapsed;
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
  double worker = 1e9, curl = 1e9;
  for (int run = 0; run < 3; ++run) {
    worker = std::min(worker, TimeWorker(url, folder.path() / "worker.zip", settings));
    curl = std::min(curl, TimeCurl(url, folder.path() / "curl.zip", server.caFile()));
  }
  std::printf("50 MiB package download: updater %.3f s, curl command line %.3f s, ratio %.2f\n", worker, curl,
              worker / curl);
  return 0;
}
