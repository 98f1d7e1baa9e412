/*
 * Sends requests through the loaded library to a local server and checks both ends: what the
 * callback is given and what the server received. Calls return before their transfer is over, so
 * each test hands a ReplyRecorder in as the user pointer, waits on it and only then reads the
 * reply. Handlers run on the server's side and pass what they saw back through Received or
 * atomics. Time-out, reply limit and certificate authority are set through environment variables,
 * which have to be in place before the request they are meant for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestServer.h"
#include "WebreqLibrary.h"

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, so a caller has to look for expected content
// and not only for the absence of something.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The temporary stream is flushed and closed at the end of the statement, so an upload can read
// the file right after this returns.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Every byte value but the terminator, repeated past the size at which
// clients start waiting for "100 Continue".
std::string AllByteValues(size_t size) {
  std::string body;
  // Values run from 1 to 255 and start again: i = 254 gives 255, i = 255 gives 1. A zero would cut
  // the body short, because it is handed to the library as a C string without a length.
  for (size_t i = 0; body.size() < size; ++i) body += static_cast<char>(1 + i % 255);
  return body;
}

// What the server saw, for the test thread to check.
struct Received {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<httplib::Request> requests;

  // Called from request handlers while the test thread may be waiting, hence the lock around the
  // list.
  void Add(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    changed.notify_all();
  }
  // Returns false if fewer than count requests came within 15 seconds. The predicate is checked
  // before the first wait, so requests that arrived earlier count as well.
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 15s, [&] { return requests.size() >= count; });
  }
};

}  // namespace

TEST(WebreqRequest, OneCallbackPerCallOnEveryRoad) {
  // Long enough for the quick roads on a loaded machine, short for the slow one.
  ScopedEnvironment timeout("WEBREQ_TIMEOUT_MS", "1500");
  // The fixtures are built around this number: /large is one byte over it, and /large-unannounced
  // offers twice as much.
  ScopedEnvironment limit("WEBREQ_REPLY_LIMIT_BYTES", "100000");
  TestServer server;
  server.ServeText("/ok", "hello");
  server.ServeText("/large", std::string(100001, 'x'));
  server.routes().Get("/large-unannounced", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      const std::string block(10000, 'y');
      // The offset is the number of bytes already sent, so twenty blocks of 10000 go out before
      // done, unless the client closes the connection first.
      if (offset < 200000) sink.write(block.data(), block.size());
      else sink.done();
      return true;
    });
  });
  server.routes().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("{\"error\":1}", "application/json");
  });
  server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    // The 10 seconds given here are well above the 1500 ms time-out, so the client is the one to
    // give up and "late" must not reach the callback.
    server.WaitForStop(10s);
    response.set_content("late", "text/plain");
  });
  server.Start();
  RefusingPort refusing;

  // The time-out row has to stay at index 3, because the check after the calls looks at roads[3].
  // Each road has its own recorder, so a reply delivered to the wrong call shows up as a wrong
  // count or text.
  struct Road {
    const char* name;
    std::string url;
    bool succeeded;
    int status;  // 0: any negative transport error
    std::string text;
    ReplyRecorder recorder;
  } roads[] = {
      {"success", server.Url("/ok"), true, 200, "hello", {}},
      {"HTTP error", server.Url("/fail"), false, 500, "{\"error\":1}", {}},
      {"refused connection", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", false, 0, "", {}},
      {"time-out", server.Url("/slow"), false, -28, "", {}},
      {"malformed URL", "no-scheme at all", false, 0, "", {}},
      // Replies past the size limit: one that announces its length, one that does not.
      {"reply past the limit", server.Url("/large"), false, kWebreqReplyTooLargeAnnounced, "", {}},
      {"unannounced reply past the limit", server.Url("/large-unannounced"), false, kWebreqReplyTooLargeArriving, "", {}},
  };
  const auto& webreq = WebreqLibrary::Get();
  // All requests are started before any is waited for, so they overlap and the slow one must not
  // hold up the others.
  for (Road& road : roads)
    webreq.create_content_request_utf8(road.url.c_str(), &ReplyRecorder::Callback, road.recorder.user(), 0);
  // The calls returned while the slow request is still held by the server.
  EXPECT_TRUE(roads[3].recorder.replies().empty());

  for (Road& road : roads) ASSERT_TRUE(road.recorder.Wait()) << road.name;
  std::this_thread::sleep_for(300ms);  // room for a wrong second callback
  for (Road& road : roads) {
    auto replies = road.recorder.replies();
    ASSERT_EQ(replies.size(), 1u) << road.name;
    const auto& reply = replies[0];
    EXPECT_EQ(reply.user, road.recorder.user()) << road.name;
    EXPECT_FALSE(reply.text_was_null) << road.name;
    EXPECT_EQ(reply.succeeded, road.succeeded) << road.name;
    EXPECT_EQ(reply.text, road.text) << road.name;
    if (road.status != 0)
      EXPECT_EQ(reply.status, road.status) << road.name;
    else
      EXPECT_LT(reply.status, 0) << road.name;
  }
}

// Without an override a reply is held up to the largest any caller reads. The transfer of
// a larger one stops there: a reply that does not announce its length is not read on to
// its end, so it never fills memory.
TEST(WebreqRequest, ReplyPastTheLargestIsStoppedThere) {
  constexpr size_t kLargest = static_cast<size_t>(kWebreqLargestReply);
  constexpr size_t kHostile = size_t(30) << 20;
  // Declared before the server, and so destroyed after it, because the handler refers to both.
  std::atomic<size_t> sent{0};
  std::atomic<bool> ended{false};
  TestServer server;
  server.ServeText("/largest", std::string(kLargest, 'x'));
  // One byte over the largest size, so together with /largest it pins the limit exactly.
  server.ServeText("/past", std::string(kLargest + 1, 'x'));
  server.routes().Get("/hostile", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/json",
        [&](size_t offset, httplib::DataSink& sink) {
          // Blocks of 65536 bytes, so the whole reply would take 480 of them.
          const std::string block(64 << 10, 'z');
          if (offset >= kHostile) {
            sink.done();
            return true;
          }
          if (!sink.write(block.data(), block.size())) return false;  // the client has gone
          // Counted only after a successful write, so the block that meets a closed connection is
          // left out.
          sent += block.size();
          return true;
        },
        [&](bool) { ended = true; });
  });
  server.Start();

  struct Case {
    const char* name;
    std::string path;
    bool succeeded;
    int status;
    size_t text_size;
  } cases[] = {
      {"reply of the largest size", "/largest", true, 200, kLargest},
      {"one byte more, announced", "/past", false, -63, 0},
      {"30 MiB, unannounced", "/hostile", false, -23, 0},
  };
  for (const Case& c : cases) {
    ReplyRecorder recorder;
    WebreqLibrary::Get().create_content_request_utf8(server.Url(c.path).c_str(), &ReplyRecorder::Callback,
                                                     recorder.user(), 0);
    // Waits longer than the other tests do, since these replies are megabytes in size.
    ASSERT_TRUE(recorder.Wait(60)) << c.name;
    const auto reply = recorder.replies().at(0);
    EXPECT_EQ(reply.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(reply.status, c.status) << c.name;
    // A reply that was stopped must hand over no text at all, not the part that had arrived.
    EXPECT_EQ(reply.text.size(), c.text_size) << c.name;
  }
  // The client's callback can come before the server notices the closed connection. The count is
  // final only once the provider has been released, which sets ended.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!ended && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(ended);
  // What the server got to send before the connection closed: the cap and what the
  // loopback's socket buffers took, far from the whole reply.
  EXPECT_LT(sent.load(), kHostile / 2);
}

TEST(WebreqRequest, PostedBodyArrivesUnchanged) {
  Received received;
  TestServer server;
  // Read through a content reader: the server library refuses form bodies
  // over 8 KiB otherwise, and OCR requests post whole pictures.
  server.routes().Post("/post", [&](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& read) {
    // The request is const and its body comes separately through the reader, in pieces, so a copy
    // is filled and recorded.
    httplib::Request copy = request;
    read([&](const char* data, size_t length) {
      copy.body.append(data, length);
      return true;
    });
    received.Add(copy);
    response.set_content("{\"ok\":\"\xE4\xB8\xAD\"}", "application/json");
  });
  server.Start();

  // A form text with escapes that must not be decoded or encoded again, a 3 MiB body with every
  // byte value a C string can carry, and an empty body.
  const std::string bodies[] = {"image=abc%2B%2F&id_card_side=front", AllByteValues(3 << 20), ""};
  // Created at full size, because the library holds pointers to the elements until their callbacks
  // have come and the vector must not move them.
  std::vector<ReplyRecorder> recorders(std::size(bodies));
  for (size_t i = 0; i < std::size(bodies); ++i)
    WebreqLibrary::Get().create_post_request(server.Url("/post").c_str(), &ReplyRecorder::Callback,
                                             bodies[i].c_str(), recorders[i].user(), 1);
  // Fire and forget: no callback, no user pointer.
  WebreqLibrary::Get().create_post_request(server.Url("/post").c_str(), nullptr, "statistics", nullptr, 1);

  for (auto& recorder : recorders) {
    ASSERT_TRUE(recorder.Wait());
    EXPECT_TRUE(recorder.replies().at(0).succeeded) << recorder.replies().at(0).status;
    EXPECT_EQ(recorder.replies().at(0).text, "{\"ok\":\"\xE4\xB8\xAD\"}");
  }
  // The extra one is the request without a callback, which can be observed only at the server.
  ASSERT_TRUE(received.WaitFor(std::size(bodies) + 1));
  // The requests overlap and may arrive in any order, so the bodies are compared as a multiset,
  // which still notices a duplicate.
  std::multiset<std::string> arrived;
  for (const auto& request : received.requests) arrived.insert(request.body);
  EXPECT_EQ(arrived, (std::multiset<std::string>{bodies[0], bodies[1], bodies[2], "statistics"}));
}

// A feedback endpoint and a five-record file table as the feedback window fills it.
class WebreqUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    server.routes().Post("/feedback", [&](const httplib::Request& request, httplib::Response& response) {
      received.Add(request);
      response.set_content("{}", "application/json");
    });
    server.Start();
  }
  // Part names count from 1: index 0 becomes "image1" and index 2 becomes "image3". snprintf keeps
  // both texts inside their fixed fields and terminated.
  void SetRecord(int index, const std::string& path, bool send) {
    std::snprintf(table[index].field_name, sizeof table[index].field_name, "image%d", index + 1);
    std::snprintf(table[index].path, sizeof table[index].path, "%s", path.c_str());
    table[index].send = send ? 1 : 0;
  }
  // Records have to be set before this call. The whole table of five is passed, so the library has
  // to pick out the flagged ones itself.
  void Upload() {
    WebreqLibrary::Get().create_post_upload_request(server.Url("/feedback").c_str(), &ReplyRecorder::Callback, table,
                                                    5, recorder.user(), 1);
    ASSERT_TRUE(recorder.Wait());
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(recorder.replies().size(), 1u);
  }

  TempFolder folder;
  // Zeroed, so a record that a test does not set has send 0 and an empty path.
  WebreqUploadFile table[5] = {};
  // Has to stay above server: members are destroyed in reverse order, and the server's handler
  // writes into this one.
  Received received;
  TestServer server;
  ReplyRecorder recorder;
};

TEST_F(WebreqUpload, SendsTheFlaggedFilesAsParts) {
  // The second record names a file but is not flagged; one flagged path is
  // GBK text ("图片" for the name).
  const std::string first = folder.path() + "/first.png";
  const std::string second_utf8 = folder.path() + "/\xE5\x9B\xBE\xE7\x89\x87.jpg";
  WriteFile(first, AllByteValues(70000));
  // The length is given because the text starts with a zero byte; without it the string would be
  // empty. The seven bytes are the zero, FF, D8 and "jpeg".
  WriteFile(second_utf8, std::string("\0\xFF\xD8jpeg", 7));
  WriteFile(folder.path() + "/skipped.png", "skipped");
  SetRecord(0, first, true);
  SetRecord(1, folder.path() + "/skipped.png", false);
  SetRecord(2, folder.path() + "/\xCD\xBC\xC6\xAC.jpg", true);

  Upload();
  EXPECT_TRUE(recorder.replies().at(0).succeeded);
  ASSERT_TRUE(received.WaitFor(1));
  const httplib::Request& request = received.requests[0];
  std::map<std::string, std::string> parts;
  for (const auto& [name, file] : request.files) parts[name] = file.content;
  // Comparing the whole map also shows that no "image2" was sent, and that the GBK path led to the
  // file stored under its UTF-8 name.
  EXPECT_EQ(parts, (std::map<std::string, std::string>{{"image1", ReadFile(first)},
                                                       {"image3", ReadFile(second_utf8)}}));
  // Only the last part of the path may go out, not the folders of the user's machine.
  EXPECT_EQ(request.get_file_value("image1").filename, "first.png");
}

TEST_F(WebreqUpload, MissingFileFailsWithOneCallback) {
  SetRecord(0, folder.path() + "/missing.png", true);
  Upload();
  EXPECT_FALSE(recorder.replies()[0].succeeded);
  EXPECT_EQ(recorder.replies()[0].text, "");
}

// Each failing case differs from the first in one thing: the second keeps the URL and changes the
// authority, the third keeps the authority and changes the host name. A failure can therefore be
// put down to that one check.
TEST(WebreqRequest, TlsTrustsOnlyTheConfiguredAuthorityAndTheRightHost) {
  TempFolder folder;
  TestCertificates certificates = TestCertificates::Create(folder.path());
  TestServer server(certificates);
  server.ServeText("/ok", "secure");
  server.Start();

  struct Case {
    const char* name;
    std::string ca_file;  // empty: the system's authorities
    std::string url;
    bool succeeded;
  } cases[] = {
      {"trusted authority", certificates.ca_file, server.Url("/ok"), true},
      {"unknown authority", "", server.Url("/ok"), false},
      {"name not in the certificate", certificates.ca_file, server.Url("/ok", "localhost"), false},
  };
  for (const Case& c : cases) {
    // Set anew for each case and restored at the end of the loop body, so it has to come before
    // the request and cover the wait.
    ScopedEnvironment ca("WEBREQ_CA_FILE", c.ca_file);
    ReplyRecorder recorder;
    WebreqLibrary::Get().create_content_request_utf8(c.url.c_str(), &ReplyRecorder::Callback, recorder.user(), 0);
    ASSERT_TRUE(recorder.Wait()) << c.name;
    auto reply = recorder.replies().at(0);
    EXPECT_EQ(reply.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(reply.text, c.succeeded ? "secure" : "") << c.name;
  }
}

TEST(WebreqRequest, LogFolderIsCreatedAndKeepsQueriesOut) {
  TempFolder folder;
  // "日志" in GBK, as the host hands its paths over.
  const std::string log_folder_gbk = folder.path() + "/app/\xC8\xD5\xD6\xBE";
  const std::string log_folder_utf8 = folder.path() + "/app/\xE6\x97\xA5\xE5\xBF\x97";
  // Neither "app" nor the folder below it exists yet, so the call has to create both levels.
  WebreqLibrary::Get().http_init_log(log_folder_gbk.c_str());
  ASSERT_TRUE(std::filesystem::is_directory(log_folder_utf8));

  TestServer server;
  server.routes().Get("/api/setting", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  server.Start();
  ReplyRecorder recorder;
  WebreqLibrary::Get().create_content_request_utf8(server.Url("/api/setting?sign=topsecret").c_str(),
                                                   &ReplyRecorder::Callback, recorder.user(), 0);
  ASSERT_TRUE(recorder.Wait());
  // Read right after the callback, so the request's line has to be in the file by then. The path
  // must be there, while the value from the query must not.
  std::string log = ReadFile(log_folder_utf8 + "/webreq.log");
  EXPECT_NE(log.find("/api/setting"), std::string::npos) << log;
  EXPECT_EQ(log.find("topsecret"), std::string::npos) << log;
}
