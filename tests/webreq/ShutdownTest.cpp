// Unloading webreq while its transfers wait on a server that never answers:
// each still gets its one callback, as a failure, before the library goes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestServer.h"
#include "WebreqLibrary.h"

namespace {

using namespace std::chrono_literals;

template <typename Function>
Function Entry(void* module, const char* name) {
  return reinterpret_cast<Function>(dlsym(module, name));
}

}  // namespace

TEST(WebreqShutdown, UnloadCallsBackEveryTransferStillWaitingWithAFailure) {
  // Far beyond the test: only the unload can end these transfers.
  ScopedEnvironment timeout("WEBREQ_TIMEOUT_MS", "600000");
  std::atomic<int> arrived{0};
  TestServer server;
  auto hold = [&](const httplib::Request&, httplib::Response& response) {
    ++arrived;
    server.WaitForStop(120s);
    response.set_content("too late", "text/plain");
  };
  server.routes().Post("/never", hold);
  server.routes().Get("/never", hold);
  server.Start();

  // A copy of its own is a module of its own, which dlclose really unloads
  // (the other tests keep the build's webreq.so loaded).
  TempFolder folder;
  const std::string copy = folder.path() + "/webreq.so";
  std::filesystem::copy_file(WebreqLibrary::Path(), copy);
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  Entry<http_init_t>(module, "http_init")();

  ReplyRecorder post, get;
  DownloadRecorder download;
  const std::string target = folder.path() + "/tool.zip";
  Entry<create_post_request_t>(module, "create_post_request")(server.Url("/never").c_str(), &ReplyRecorder::Callback,
                                                              "body", post.user(), 1);
  Entry<create_content_request_utf8_t>(module, "create_content_request_utf8")(
      server.Url("/never").c_str(), &ReplyRecorder::Callback, get.user(), 0);
  Entry<http_download_file_t>(module, "http_download_file")(server.Url("/never").c_str(), target.c_str(),
                                                            &DownloadRecorder::Done, &DownloadRecorder::Progress, 0,
                                                            &download, 0);
  // All three are under way when the library goes.
  for (int i = 0; i < 1500 && arrived < 3; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(arrived, 3);
  EXPECT_TRUE(post.replies().empty());

  ASSERT_EQ(dlclose(module), 0);
  for (ReplyRecorder* recorder : {&post, &get}) {
    const auto replies = recorder->replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].text, "");
    EXPECT_FALSE(replies[0].text_was_null);
    EXPECT_EQ(replies[0].user, recorder->user());
  }
  EXPECT_EQ(download.done_count(), 1);
  // The unfinished download leaves neither the target nor its partial file.
  const std::vector<std::filesystem::path> left(std::filesystem::directory_iterator(folder.path()), {});
  EXPECT_EQ(left, std::vector<std::filesystem::path>{copy});
}
