// Runs from a program folder of its own that holds a copy of webreq.so, as
// the programs of the system do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "TestServer.h"
#include "common/Settings.h"
#include "platform/codepage.h"
#include "workflow/RelatedTools.h"
#include "WebreqApiEntryPoints.h"

using namespace std::chrono_literals;

namespace {

std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

}  // namespace

TEST(WebreqBinding, PostsAndDownloadsThroughTheProgramFoldersLibrary) {
  TestServer server;
  server.routes().Post("/api/ocr/b/accurate", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("{\"echo\":\"" + request.body + "\"}", "application/json");
  });
  const std::string payload(200000, 'z');
  server.routes().Get("/tool.exe", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(payload, "application/octet-stream");
  });
  server.Start();

  WebreqApi api;
  api.LoadWebreq(true);
  ASSERT_EQ(FoundEntryPoints(api), std::vector<bool>(6, true));
  EXPECT_EQ(api.folder, ProgramFolder().string());
  EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder() / "log"));

  api.create_post_request(server.Url("/api/ocr/b/accurate").c_str(), &OnPostDone, "image=abc", &api, 1);
  api.WaitUntilDone();
  EXPECT_EQ(api.GetResponse(), "{\"echo\":\"image=abc\"}");

  TempFolder folder;
  WebreqApi download;
  download.LoadWebreq(false);
  const std::string target = folder.path() + "/tool.exe";
  download.http_download_file(server.Url("/tool.exe").c_str(), target.c_str(), &OnDownloadDone, &OnDownloadProgress,
                              0, &download, 0);
  int polls = 0;
  download.WaitUntilDone([&](float) { ++polls; });
  EXPECT_EQ(download.progress.load(), 1.0f);
  EXPECT_EQ(std::filesystem::file_size(target), payload.size());
}

// webreq calls back on failure too: the related tools' download tells a whole installer
// from a failed transfer by the file it leaves.
TEST(WebreqBinding, AFailedInstallerDownloadIsToldFromAWholeOne) {
  TestServer server;
  const std::string installer(50000, 'i');
  server.routes().Get("/tool.run", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(installer, "application/octet-stream");
  });
  server.Start();
  RefusingPort refusing;
  TempFolder folder;
  const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/tool.run";
  struct DownloadCase {
    const char* name;
    std::string url;
    bool whole;
  };
  const DownloadCase cases[] = {
      {"whole", server.Url("/tool.run"), true},
      {"missing on the server", server.Url("/missing.run"), false},
      {"no server", refusedUrl, false},
  };
  const InstallerDownload download = WebreqInstallerDownload();
  for (const DownloadCase& c : cases) {
    const std::string target = folder.path() + "/" + c.name + ".run";
    std::ofstream(target).close();  // the empty file the caller makes for it
    EXPECT_EQ(download(c.url, Utf8ToWide(target), nullptr), c.whole) << c.name;
  }
}

TEST(WebreqBinding, AFailedPostEndsTheWaitWithAnEmptyReply) {
  RefusingPort refusing;
  WebreqApi api;
  api.LoadWebreq();
  ASSERT_NE(api.create_post_request, nullptr);
  const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/api";
  api.create_post_request(url.c_str(), &OnPostDone, "x", &api, 1);
  api.WaitUntilDone();
  EXPECT_EQ(api.GetResponse(), "");
}

// One test owns the settings file of this program folder: tests run in
// parallel, and no other test here writes it.
TEST(Settings, ProgramFolderFileServesCallersAndWebreq) {
  const std::filesystem::path file = ProgramFolder() / "settings.ini";
  std::filesystem::remove(file);
  EXPECT_EQ(ReadSetting("ocr", "url", kDefaultOcrUrl), kDefaultOcrUrl) << "without a file";

  // GBK text in the file ("中文" in the value) comes out as UTF-8.
  std::ofstream(file) << "[OCR]\r\nURL=http://10.0.0.1:8080\r\nsign_key=\r\n[update]\r\nca_file=/etc/\xD6\xD0\xCE\xC4.pem\r\n";
  const struct {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"ocr", "url", "http://10.0.0.1:8080"},
      {"ocr", "sign_key", ""},
      {"update", "ca_file", "/etc/\xE4\xB8\xAD\xE6\x96\x87.pem"},
      {"ocr", "missing", "fallback"},
      {"tools", "url", "fallback"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadSetting(c.section, c.key, "fallback"), c.expected) << c.section << '/' << c.key;

  // webreq trusts the authority the file names; a relative name lies in the
  // program folder.
  TempFolder folder;
  TestCertificates certificates = TestCertificates::Create(folder.path());
  TestServer server(certificates);
  server.ServeText("/ok", "secure");
  server.Start();
  const std::filesystem::path ca_copy = ProgramFolder() / "test-ca.pem";
  std::filesystem::copy_file(certificates.ca_file, ca_copy, std::filesystem::copy_options::overwrite_existing);
  WebreqApi api;
  api.LoadWebreq();
  for (const char* content : {"", "[update]\nca_file=test-ca.pem\n"}) {
    std::ofstream(file) << content;
    const bool trusted = *content != '\0';
    api.done = false;
    api.reply.clear();
    api.create_content_request(server.Url("/ok").c_str(), &OnPostDone, &api, 0);
    api.WaitUntilDone();
    EXPECT_EQ(api.GetResponse(), trusted ? "secure" : "") << (trusted ? "with" : "without") << " the setting";
  }
  std::filesystem::remove(file);
  std::filesystem::remove(ca_copy);
}
