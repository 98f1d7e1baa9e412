// The service client against the stand-in services, as a host program uses it: a real
// zrocr-services process on a free port, the real webreq.so, and the test host
// program run from a program folder whose settings.ini names the services.
#include <gtest/gtest.h>

#include <httplib.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "HostProcess.h"
#include "ServicesProcess.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "common/Md5.h"

namespace {

using Results = std::map<std::string, std::string>;

// jsoncpp's stream operator throws on text that is not JSON, so a broken record fails the test
// with an exception instead of passing on as a null value.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::istringstream(text) >> value;
  return value;
}

class ServiceClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(services.Running());
    PlaceLibraries(folder.path());
    WriteServiceSettings(folder.path(), services.BaseAddress());
  }

  // Runs the host once and checks that it exits with 0 and finishes init. A run that reports no
  // startup_check passes too, because operator[] then yields an empty text. Tests that set
  // environment variables create a HostProcess themselves.
  Results Run(std::vector<std::string> arguments) {
    HostProcess host(folder.path(), std::move(arguments));
    Results results = host.Results();
    EXPECT_EQ(host.ExitCode(), 0) << host.Output();
    EXPECT_EQ(results["init"], "done") << host.Output();
    EXPECT_NE(results["startup_check"], "unfinished") << "the start-up check never ended\n" << host.Output();
    return results;
  }

  // A run that waits for the start-up thread's check recognises its end by the
  // contact address it writes into main.ini, so each such run starts without one.
  void ForgetLastCheck() { std::filesystem::remove(folder.path() + "/main.ini"); }

  // The host lets the start-up thread's own check finish before it measures.
  Results RunGetSetting(const std::string& channel, const std::string& version, bool preferAfterSales) {
    return Run({"getsetting", channel, version, preferAfterSales ? "1" : "0"});
  }

  TempFolder folder;
  ServicesProcess services;
};

TEST_F(ServiceClientTest, GetSettingFillsTheRecordFromTheReply) {
  ASSERT_TRUE(services.SetMode("helm.update.offer", "1"));
  Results results = RunGetSetting("web 01 渠道", "1.0.0.5", false);
  EXPECT_EQ(results["code"], "200");
  EXPECT_EQ(results["returned"], "https://service.example/contact");
  EXPECT_EQ(results["contact"], "https://service.example/contact");
  EXPECT_EQ(results["hasUpdate"], "1");
  EXPECT_EQ(results["ver"], "20261217");
  EXPECT_EQ(results["iszip"], "1");
  EXPECT_NE(results["copyright"].find("保留一切权利"), std::string::npos) << results["copyright"];
  EXPECT_EQ(results["message"], "成功");

  // The last update check is the one made above, with every value in place.
  const auto records = services.WaitForRecords("/api/soft/pc-update", 1000);
  // This has to stop the test, since back() on an empty vector is undefined. The start-up thread's
  // check came earlier, so the last record is the measured one.
  ASSERT_FALSE(records.empty());
  const Json::Value params = ParseJson(records.back())["params"];
  EXPECT_EQ(params["soft"].asString(), "zrocr");
  EXPECT_EQ(params["pos"].asString(), "web 01 渠道");
  EXPECT_EQ(params["ver"].asString(), "1.0.0.5");
  EXPECT_EQ(params["uid"].asString(), "zrocr");
}

TEST_F(ServiceClientTest, AfterSalesPreferenceAndNoUpdateOffered) {
  // With the last argument set the after-sales address is returned, without it the contact
  // address, as in the test above. No offer is switched on, so ver stays empty.
  Results results = RunGetSetting("", "1005", true);
  EXPECT_EQ(results["returned"], "https://service.example/after-sales");
  EXPECT_EQ(results["hasUpdate"], "0");
  EXPECT_EQ(results["ver"], "");
}

TEST_F(ServiceClientTest, FailingRepliesLeaveTheRecordEmpty) {
  struct Case {
    const char* mode;
    const char* code;
    const char* message;
  };
  // A reply that cannot be read as the expected record leaves code 0 and no message, while a
  // readable refusal passes its own code and message through.
  const Case cases[] = {
      {"notjson", "0", ""},
      {"code500", "500", "服务器内部错误"},
      {"wrongshape", "0", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(services.SetMode("helm.update.reply", c.mode));
    ForgetLastCheck();
    Results results = RunGetSetting("", "1005", false);
    EXPECT_EQ(results["code"], c.code) << c.mode;
    EXPECT_EQ(results["message"], c.message) << c.mode;
    EXPECT_EQ(results["returned"], "") << c.mode;
    EXPECT_EQ(results["contact"], "") << c.mode;
    EXPECT_EQ(results["hasUpdate"], "0") << c.mode;
    // Even a useless reply ends the wait at once. Running into the limit would take about 3000 ms,
    // so 2500 tells the two apart.
    EXPECT_LT(std::stoi(results["elapsed_ms"]), 2500) << c.mode;
  }
}

TEST_F(ServiceClientTest, NoReplyEndsAfterTheBoundedWaitAndALateReplyIsNotTaken) {
  // The start-up check gives up at 3 s and its reply comes at 4.5 s, while the
  // measured request waits for its own.
  ASSERT_TRUE(services.SetMode("helm.update.reply", "silent"));
  ASSERT_TRUE(services.SetMode("helm.silent_ms", "4500"));
  // The measured request begins when the start-up check gives up, at about 3 s. The late reply at
  // 4.5 s falls 1.5 s into its wait, so taking it would show as roughly 1500 ms, below the 2900
  // required. Its own reply would need 4500 ms, above the 4000 allowed.
  Results results = RunGetSetting("", "1005", false);
  const int elapsed = std::stoi(results["elapsed_ms"]);
  EXPECT_GE(elapsed, 2900);
  EXPECT_LT(elapsed, 4000);
  EXPECT_EQ(results["code"], "0");
  EXPECT_EQ(results["returned"], "");
  EXPECT_EQ(results["contact"], "");
  EXPECT_NE(ReadFile(folder.path() + "/log.ini").find("=Talk2Svr::CTalk2Svr::GetSetting"), std::string::npos);
}

TEST_F(ServiceClientTest, StartupThreadKeepsTheContactAddressAndTheOffer) {
  ASSERT_TRUE(services.SetMode("helm.update.offer", "1"));
  Results results = Run({"startup", "1.0.0.5"});
  EXPECT_EQ(results["ini"], folder.path() + "/main.ini");
  EXPECT_EQ(results["program"], folder.path());
  EXPECT_EQ(results["ini_qq"], "https://service.example/contact");
  EXPECT_EQ(results["object_contact"], "https://service.example/contact");
  EXPECT_EQ(results["hasUpdate"], "1");
  EXPECT_EQ(results["website"], "https://www.example.com/ocr");
  const auto records = services.WaitForRecords("/api/soft/pc-update", 1000);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(ParseJson(records.front())["params"]["ver"].asString(), "1005");
}

// The host ends while the start-up thread shows the upgrade window: the library closes
// the window and lets the thread finish before the exit handlers take the toolkit's state.
TEST_F(ServiceClientTest, AnUpgradeWindowOpenAtExitIsClosedAndItsThreadEndedFirst) {
  ASSERT_TRUE(services.SetMode("helm.update.offer", "1"));
  HostProcess host(folder.path(), {"exitwithupgrade"});
  Results results = host.Results();
  ASSERT_EQ(results["upgrade_open"], "1") << host.Output();
  EXPECT_EQ(host.ExitCode(), 0) << host.Output();
  // The search for the thread's closing message starts at this marker, so a message printed before
  // the host reached its end does not count.
  const size_t end = host.Output().find("@@end=1");
  ASSERT_NE(end, std::string::npos) << host.Output();
  EXPECT_NE(host.Output().find("获取QQ信息完成", end), std::string::npos) << host.Output();
}

TEST_F(ServiceClientTest, TongjiUploadIsDecryptedAndVerifiedWithItsEventsInOrder) {
  // The app, os and pos of the upload come from main.ini, so they must be there before the host
  // starts.
  std::ofstream(folder.path() + "/main.ini") << "[uinfo]\r\napp=ocrapp\r\nos=linux\r\npos=web01\r\n";
  HostProcess host(folder.path(), {"tongji", "FSola|3,FBatch|0,FCapture|1,", "1.0.0.5", "--window", "--hold"},
                   {{"DISPLAY", ""}});
  Results results = host.Results();
  EXPECT_EQ(results["returned"], "0");
  EXPECT_EQ(results["wm_close"], "0");
  EXPECT_EQ(results["host_visible"], "0");
  const auto records = services.WaitForRecords("/api/count/push", 5000);
  host.Release();
  EXPECT_EQ(host.ExitCode(), 0);
  ASSERT_EQ(records.size(), 1u) << host.Output();

  const Json::Value record = ParseJson(records.front());
  EXPECT_EQ(record["params"]["decrypted"].asString(), "1");
  EXPECT_EQ(record["params"]["signature"].asString(), "valid");
  EXPECT_EQ(record["params"]["events"].asString(), "FSola|3,FBatch|0,FCapture|1");
  // JSON is nested as text: the record holds the request body as a string, that body is the
  // envelope, and the envelope's body is a string again. Each level needs its own parse.
  const Json::Value envelope = ParseJson(record["body"].asString());
  EXPECT_EQ(envelope["mid"].asString(), results["mid"]);
  const Json::Value uinfo = ParseJson(envelope["body"].asString())["uinfo"];
  EXPECT_EQ(uinfo["mid"].asString(), results["mid"]);
  EXPECT_EQ(uinfo["ver"].asString(), "1005");
  EXPECT_EQ(uinfo["app"].asString(), "ocrapp");
  EXPECT_EQ(uinfo["os"].asString(), "linux");
  EXPECT_EQ(uinfo["pos"].asString(), "web01");
  // One time value has to serve both places; reading the clock twice could give different texts
  // when a second passes in between.
  EXPECT_EQ(uinfo["time"].asString(), envelope["time"].asString());
}

TEST_F(ServiceClientTest, CipherKeyAndSigningTextComeFromTheSettings) {
  struct Case {
    const char* serviceKey;
    const char* serviceSignText;
    const char* decrypted;
    const char* signature;
  };
  // The client's key and signing text stay fixed while each row changes what the service checks
  // with. If both agree, the upload is decrypted and valid; if only the key agrees, it is
  // decrypted but invalid. With another key it is neither, although the signing text agrees.
  const Case cases[] = {
      {"Another16ByteKey", "other-sign-text17", "1", "valid"},
      {"Another16ByteKey", "zrocr-stats#2026!", "1", "invalid"},
      {"Hx3RkP8wZq2LbN6t", "other-sign-text17", "0", "invalid"},
  };
  WriteServiceSettings(folder.path(), services.BaseAddress(), "Another16ByteKey", "other-sign-text17");
  for (const auto& c : cases) {
    ASSERT_TRUE(services.SetMode("helm.cipher_key", c.serviceKey));
    ASSERT_TRUE(services.SetMode("helm.sign_text", c.serviceSignText));
    HostProcess host(folder.path(), {"tongji", "FSola|2,", "1.0.0.5", "--hold"});
    host.Results();
    const auto records = services.WaitForRecords("/api/count/push", 5000);
    EXPECT_EQ(host.ExitCode(), 0) << host.Output();
    ASSERT_EQ(records.size(), 1u) << c.serviceKey << " " << c.serviceSignText << "\n" << host.Output();
    const Json::Value params = ParseJson(records.front())["params"];
    EXPECT_EQ(params["decrypted"].asString(), c.decrypted) << c.serviceKey << " " << c.serviceSignText;
    EXPECT_EQ(params["signature"].asString(), c.signature) << c.serviceKey << " " << c.serviceSignText;
    EXPECT_EQ(host.Output().find("Another16ByteKey"), std::string::npos);
    EXPECT_EQ(host.Output().find("other-sign-text17"), std::string::npos);
    // Without clearing, the next pass would find this pass's record at once, stop waiting for its
    // own upload and check the wrong one.
    httplib::Client("127.0.0.1", services.Port()).Get("/__control/clear");
  }
}

TEST_F(ServiceClientTest, StatisticsAndFeedbackGoToTheirOwnServiceAddresses) {
  // The service's own address leads nowhere; statistics and feedback have hosts of their own.
  std::ofstream(folder.path() + "/settings.ini")
      << "[service]\r\nurl=" << services.BaseAddress() << "/elsewhere\r\n[statistics]\r\nurl="
      << services.BaseAddress() << "/\r\n[feedback]\r\nurl=" << services.BaseAddress() << "\r\n";
  // The statistics address ends in a slash and the feedback address does not, yet both requests
  // must arrive under the plain path, because WaitForRecords compares it exactly.
  HostProcess host(folder.path(), {"tongji", "FSola|1,", "1.0.0.5", "--hold"});
  host.Results();
  const auto counts = services.WaitForRecords("/api/count/push", 5000);
  EXPECT_EQ(host.ExitCode(), 0) << host.Output();
  ASSERT_EQ(counts.size(), 1u) << host.Output();
  // The rewritten settings name neither a cipher key nor a signing text, so a valid signature
  // shows that the client's defaults agree with the service's.
  EXPECT_EQ(ParseJson(counts.front())["params"]["signature"].asString(), "valid");

  const std::string picture = folder.path() + "/shot.png";
  std::ofstream(picture) << "not really a picture";
  Run({"feedbackwindow", "识别 有误", "138 0000 0000", picture});
  EXPECT_EQ(services.WaitForRecords("/api/soft/feedback", 2000).size(), 1u);
}

TEST_F(ServiceClientTest, KeepVisibleLeavesTheHostShown) {
  HostProcess host(folder.path(), {"tongji", "FSola|1,", "1.0.0.5", "--window", "--keep-visible", "--hold"},
                   {{"DISPLAY", ""}});
  Results results = host.Results();
  EXPECT_EQ(results["host_visible"], "1");
  EXPECT_EQ(services.WaitForRecords("/api/count/push", 5000).size(), 1u);
  host.Release();
  EXPECT_EQ(host.ExitCode(), 0) << host.Output();
}

TEST_F(ServiceClientTest, BrowserEmulationValueIsWrittenOnlyIntoAnExistingKey) {
  // The registry lives in the user's configuration folder; each run gets its own.
  struct Case {
    const char* flag;
    const char* value;
  };
  const Case cases[] = {{"", "missing key"}, {"--create-key", "0"}};
  for (const auto& c : cases) {
    // The flag becomes part of the folder name, giving config and config--create-key, so the
    // second run cannot see what the first one left.
    const std::string config = folder.path() + "/config" + c.flag;
    std::filesystem::create_directory(config);
    std::vector<std::string> arguments = {"emulation"};
    // An empty flag must be left out altogether, as pushing it would hand the host an extra empty
    // argument.
    if (*c.flag != '\0') arguments.push_back(c.flag);
    HostProcess host(folder.path(), arguments, {{"XDG_CONFIG_HOME", config}});
    Results results = host.Results();
    EXPECT_EQ(host.ExitCode(), 0) << host.Output();
    EXPECT_EQ(results["emulation"], c.value) << c.flag;
  }
}

TEST_F(ServiceClientTest, GotoQQOpensOnlyAWebAddressFromTheService) {
  struct Case {
    const char* qqUrl;
    const char* launch;  // "" when nothing may be started
  };
  // A launch is reported as three parts joined by bars, the address last. Only the https address
  // gets that far; a file address, a bare program path and an empty value start nothing.
  const Case cases[] = {
      {"https://service.example/contact", "open|xdg-open|https://service.example/contact"},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(services.SetMode("helm.qq_url", c.qqUrl));
    ForgetLastCheck();
    Results results = Run({"gotoqq"});
    EXPECT_EQ(results["launch"], c.launch) << c.qqUrl;
  }
}

TEST_F(ServiceClientTest, MachineIdIsKeptInMainIniAndMadeAnewWhenItIsGone) {
  const std::regex form("[0-9A-F]{32}");
  const std::string first = Run({"machineid"})["mid"];
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_EQ(Run({"machineid"})["mid"], first);
  EXPECT_NE(ReadFile(folder.path() + "/main.ini").find("mid=" + first), std::string::npos);

  // Truncating drops the stored id but leaves another key in the same section. The new id must
  // differ, so it is not simply computed from the machine, and storing it must leave pos alone.
  std::ofstream(folder.path() + "/main.ini", std::ios::trunc) << "[uinfo]\r\npos=p1\r\n";
  const Results again = Run({"machineid"});
  EXPECT_TRUE(std::regex_match(again.at("mid"), form));
  EXPECT_NE(again.at("mid"), first);
  EXPECT_EQ(again.at("pos"), "p1");
}

TEST_F(ServiceClientTest, CorruptMainIniStillGivesAMachineId) {
  // The length is given because the text begins with a zero byte; built from the bare literal, the
  // string would end there and be empty.
  std::ofstream(folder.path() + "/main.ini", std::ios::binary) << std::string("\x00\xff[[[\n=\n[uinfo\nmid\n\x81", 16);
  const Results results = Run({"machineid"});
  EXPECT_TRUE(std::regex_match(results.at("mid"), std::regex("[0-9A-F]{32}"))) << results.at("mid");
  EXPECT_EQ(Run({"machineid"})["mid"], results.at("mid"));
}

TEST_F(ServiceClientTest, WithoutWebreqInitCompletesAndRequestsGiveUpAfterTheWait) {
  // The library looks for webreq in its own folder.
  std::filesystem::remove(folder.path() + "/webreq.so");
  HostProcess host(folder.path(), {"getsetting", "", "1005", "0", "--window"}, {{"DISPLAY", ""}});
  Results results = host.Results();
  EXPECT_EQ(host.ExitCode(), 0) << host.Output();
  EXPECT_EQ(results["init"], "done");
  EXPECT_NE(host.Output().find("LoadLibraryA error: "), std::string::npos) << host.Output();
  EXPECT_EQ(results["messagebox"], "webreq.dll|load dll error|1|host");
  EXPECT_EQ(results["wm_close"], "1");
  EXPECT_EQ(results["returned"], "");
  EXPECT_EQ(results["code"], "0");
  // The missing library does not make the request fail at once: it still waits out the limit of
  // about 3000 ms and then returns with code 0.
  EXPECT_GE(std::stoi(results["elapsed_ms"]), 2900);
  EXPECT_TRUE(services.Records().empty());
}

TEST_F(ServiceClientTest, FeedbackAndReportAreRecorded) {
  // No host runs here. The requests go straight to the service, which pins down how it records
  // them, as the other tests rely on.
  httplib::Client client("127.0.0.1", services.Port());
  ASSERT_TRUE(client.Get("/api/soft/feedback?soft=zrocr&content=%E5%A5%BD&email=a%40b.c&phoneNo=&uid=zrocr"));
  ASSERT_TRUE(client.Get("/api/soft/report?soft=zrocr&content=x&email=&phoneNo=13800000000&mid=M&uid=zrocr"));
  const httplib::MultipartFormDataItems parts = {{"image1", "\x89PNG", "a.png", "image/png"}};
  const auto upload = client.Post("/api/soft/feedback?soft=zrocr&content=c", parts);
  ASSERT_TRUE(upload);
  EXPECT_EQ(ParseJson(upload->body)["code"].asInt(), 200);

  const auto records = services.Records();
  // Records keep the order of arrival, so the indices follow the requests above. They hold decoded
  // values: %40 comes back as @.
  ASSERT_EQ(records.size(), 3u);
  const Json::Value feedback = ParseJson(records[0]);
  EXPECT_EQ(feedback["path"].asString(), "/api/soft/feedback");
  EXPECT_EQ(feedback["params"]["content"].asString(), "好");
  EXPECT_EQ(feedback["params"]["email"].asString(), "a@b.c");
  const Json::Value report = ParseJson(records[1]);
  EXPECT_EQ(report["path"].asString(), "/api/soft/report");
  EXPECT_EQ(report["params"]["mid"].asString(), "M");
  EXPECT_EQ(report["params"]["phoneNo"].asString(), "13800000000");
  const Json::Value uploaded = ParseJson(records[2]);
  EXPECT_EQ(uploaded["method"].asString(), "POST");
  EXPECT_EQ(uploaded["params"]["file:image1"].asString(), "a.png");
}

}  // namespace

namespace {

TEST_F(ServiceClientTest, FeedbackAndReportReachTheServiceWithTheirValuesIntact) {
  // A contact text that tries to add a parameter stays one value.
  Results results = Run({"feedback", "识别 结果有误&x=1", "user@example.com", "138 0000 0000"});
  EXPECT_EQ(results["feedback"], "0");
  EXPECT_EQ(results["report"], "0");
  const auto feedback = services.WaitForRecords("/api/soft/feedback", 2000);
  const auto report = services.WaitForRecords("/api/soft/report", 2000);
  ASSERT_EQ(feedback.size(), 1u);
  ASSERT_EQ(report.size(), 1u);
  const Json::Value sent = ParseJson(feedback.front())["params"];
  EXPECT_EQ(sent["soft"].asString(), "zrocr");
  EXPECT_EQ(sent["content"].asString(), "识别 结果有误&x=1");
  // Sent unencoded, the ampersand would end content early and make x a parameter of its own.
  EXPECT_FALSE(sent.isMember("x"));
  EXPECT_EQ(sent["email"].asString(), "user@example.com");
  // The spaces in the number survive on this path, while the feedback window sends the same input
  // without them.
  EXPECT_EQ(sent["phoneNo"].asString(), "138 0000 0000");
  EXPECT_EQ(sent["uid"].asString(), "zrocr");
  const Json::Value reported = ParseJson(report.front())["params"];
  EXPECT_EQ(reported["mid"].asString(), "MID-1");
  EXPECT_EQ(reported["content"].asString(), "识别 结果有误&x=1");
}

}  // namespace

namespace {

// The service's copyright notice: its label is as tall, for its window, at 150% and 200%
// as at 100% (where it takes the window's height), and holds the whole wrapped text.
TEST_F(ServiceClientTest, CopyrightNoticeTakesItsHeightAtEveryScale) {
  // Set by the first pass, so 100 has to stay first in the list below.
  int heightAt100 = 0;
  for (int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    Results results = Run({"copyright", std::to_string(percent)});
    ASSERT_EQ(results["scale"], std::to_string(percent)) << results["scale"];
    // The service's notice, not the empty one of a check that has not answered yet.
    ASSERT_GT(std::stoi(results["text_chars"]), 100);
    const int height = std::stoi(results["height"]), wrapped = std::stoi(results["wrapped"]);
    EXPECT_GE(height, wrapped) << "the notice is cut";
    if (percent == 100) {
      heightAt100 = height;
    } else {
      // The height is scaled back to 100% and may differ by 8% of the first one. If 100% gave 250
      // pixels, 375 pixels at 150% would come back as 250, and results from 230 to 270 would pass.
      EXPECT_NEAR(height * 100.0 / percent, heightAt100, heightAt100 * 0.08) << height << " pixels at " << percent << "%";
    }
    ForgetLastCheck();
  }
}

TEST_F(ServiceClientTest, FeedbackWindowUploadsItsPictureAndClosesASecondLater) {
  const std::string picture = folder.path() + "/shot.png";
  std::ofstream(picture) << "not really a picture";
  Results results = Run({"feedbackwindow", "识别 有误", "138 0000 0000", picture});
  EXPECT_EQ(results["picture"], "1");
  EXPECT_EQ(results["showinfo"], "提交成功");
  EXPECT_GE(std::stoi(results["window_ms"]), 900);
  const auto records = services.WaitForRecords("/api/soft/feedback", 2000);
  ASSERT_EQ(records.size(), 1u);
  const Json::Value sent = ParseJson(records.front())["params"];
  EXPECT_EQ(sent["content"].asString(), "识别 有误");
  EXPECT_EQ(sent["phoneNo"].asString(), "13800000000");
  EXPECT_EQ(sent["email"].asString(), "");
  EXPECT_EQ(sent["file:image1"].asString(), "shot.png");
}

}  // namespace

namespace {

TEST_F(ServiceClientTest, AQuietUpdateIsAppliedOnlyWithTheDigestTheServiceGives) {
  const std::string package = std::string(ZROCR_TEST_FIXTURES) + "/update_package.zip";
  // The refused pass must come first. The accepted one leaves bin/a.dll in the folder and the
  // digest set in the service, and either would spoil the check that nothing changes without a
  // matching digest.
  for (const bool matching : {false, true}) {
    std::filesystem::create_directories(folder.path() + "/update");
    std::filesystem::copy_file(package, folder.path() + "/update/pkg.zip",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder.path() + "/ZROCR") << "old program";
    ForgetLastCheck();
    ASSERT_TRUE(services.SetMode("helm.update.offer", "quiet"));
    if (matching) {
      ASSERT_TRUE(services.SetMode("helm.update.md5", FileMd5Hex(package)));
    }
    Results results = Run({"quietupdate"});
    EXPECT_EQ(ReadFile(folder.path() + "/ZROCR"), matching ? "new program" : "old program");
    // ReadFile gives empty text for a file that does not exist, so the empty text here means the
    // library was not written.
    EXPECT_EQ(ReadFile(folder.path() + "/bin/a.dll"), matching ? "new library" : "");
  }
}

}  // namespace
