/*
 * Runs http_download_file against a local server and checks both outcomes. The first test fetches
 * 3 MiB to a path given in GBK, then looks at the progress reports, the name on disk and the
 * bytes; the second makes four downloads fail and checks that the earlier file survives. A
 * DownloadRecorder travels through each call as the user pointer, so it has to outlive the
 * callbacks, and the results are read only after its Wait has returned.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "TestServer.h"
#include "WebreqLibrary.h"

namespace {

using namespace std::chrono_literals;

// Directory order is unspecified, so comparing the result with a list works only while a single
// entry is expected, as in both tests here.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace

TEST(WebreqDownload, ProgressRisesToOneAndTheFileLandsAtTheAnsiPath) {
  std::string payload(3 << 20, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is 1792 + 1, which the cast turns into 1.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 251);
  TestServer server;
  server.routes().Get("/tool.zip", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(payload, "application/zip");
  });
  server.Start();

  TempFolder folder;
  // "工具" in GBK; on disk the name is UTF-8.
  const std::string target_gbk = folder.path() + "/\xB9\xA4\xBE\xDF.zip";
  const std::string target_utf8 = folder.path() + "/\xE5\xB7\xA5\xE5\x85\xB7.zip";
  DownloadRecorder recorder;
  WebreqLibrary::Get().http_download_file(server.Url("/tool.zip").c_str(), target_gbk.c_str(), &DownloadRecorder::Done,
                                          &DownloadRecorder::Progress, 0, &recorder, 0);
  ASSERT_TRUE(recorder.Wait());
  // Leaves time for a second done call or a late progress report, which the next two checks would
  // catch.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(recorder.done_count(), 1);
  EXPECT_FALSE(recorder.progress_after_done());

  auto ratios = recorder.ratios();
  ASSERT_FALSE(ratios.empty());
  for (size_t i = 1; i < ratios.size(); ++i) EXPECT_GE(ratios[i], ratios[i - 1]) << "report " << i;
  EXPECT_GE(ratios.front(), 0.0);
  EXPECT_EQ(ratios.back(), 1.0);

  std::ifstream in(target_utf8, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_TRUE(content.str() == payload) << "downloaded file differs";
  // A single entry also rules out a leftover partial file and a second file under the raw GBK
  // name.
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"\xE5\xB7\xA5\xE5\x85\xB7.zip"});
}

TEST(WebreqDownload, FailureCallsDoneOnceAndLeavesTheOldFile) {
  TestServer server;
  server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not here", "text/plain");
  });
  server.Start();
  RefusingPort refusing;
  TempFolder folder;
  const std::string target = folder.path() + "/tool.exe";

  struct Case {
    const char* name;
    std::string url;
    std::string target;
  } cases[] = {
      {"HTTP 404", server.Url("/missing"), target},
      {"refused connection", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x", target},
      {"folder missing", server.Url("/missing"), folder.path() + "/no/such/folder/tool.exe"},
      {"path not GBK", server.Url("/missing"), folder.path() + "/\x81"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the download starts.
    std::ofstream(target, std::ios::binary) << "previous";
    DownloadRecorder recorder;
    WebreqLibrary::Get().http_download_file(c.url.c_str(), c.target.c_str(), &DownloadRecorder::Done,
                                            &DownloadRecorder::Progress, 0, &recorder, 0);
    ASSERT_TRUE(recorder.Wait()) << c.name;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder.done_count(), 1) << c.name;
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"tool.exe"}) << c.name;
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "previous") << c.name;
  }
}
