// zrupdate as a real process against the stand-in update server over TLS: the silent
// road into a scratch program folder, and every server fault ending it cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "TestSupport.h"

namespace {

using namespace updater_test;

constexpr char kZipDocument[] =
    R"({"update":[{"upver":"9.0.0.1","zipurl":"${BASE}/packages/u.zip","zipsha256":"${SHA256:u.zip}",
       "type":2,"notify":0,"manual":1,"on":1,"msg":["silent"]}]})";

class SilentUpdate : public testing::Test {
 protected:
  void SetUp() override {
    CopyUpdaterInto(program_);
    fs::create_directories(temp_);
    WriteText(program_ / "settings.ini", "[update]\nurl=" + server_.base() + "\nca_file=" + server_.caFile().string() +
                                             "\nstall_seconds=2\n");
    WriteText(program_ / "ZROCR", oldProgram_);
    WriteText(program_ / "readme.txt", "old readme");
    newProgram_ = std::string(8 << 20, 'N');
    WriteZip(server_.dataDir() / "packages" / "u.zip",
             {{"ZROCR", newProgram_}, {"skins/", ""}, {"skins/main.xml", "<Window/>"}, {"readme.txt", "new readme"}});
    WriteText(server_.dataDir() / "zrocr_up.json", kZipDocument);
  }

  int Run(int timeoutSeconds = 30) {
    return RunProgram({(program_ / "zrupdate").string(), "-o=zrocr", "-e=ZROCR", "-c=zrocr"},
                      // No display and no painting in memory: the silent road needs neither.
                      {"TMPDIR=" + temp_.string(), "ZROCR_HEADLESS=0"}, timeoutSeconds, &output_);
  }

  static std::string Summary(const std::string& content) {
    return content.size() < 200 ? content : std::to_string(content.size()) + " bytes starting " + content.substr(0, 16);
  }

  std::string Log() const { return ReadText(program_ / "zrupdate.log"); }

  // Downloads go to "zrupdate" in this user's private folder inside the temp folder.
  fs::path DownloadFolder() const {
    for (const auto& entry : fs::directory_iterator(temp_))
      if (entry.is_directory() && entry.path().filename().string().starts_with("zrocr-")) return entry.path() / "zrupdate";
    return temp_ / "no-private-folder";
  }

  // The program folder's files apart from the log, with their contents.
  std::map<std::string, std::string> ProgramFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(program_)) {
      std::string name = fs::relative(entry.path(), program_).string();
      if (name.starts_with("zrupdate") && name.ends_with(".log")) continue;
      if (entry.is_directory()) files[name] = "<dir>";
      else if (!name.starts_with("lib") && name != "zrupdate") files[name] = Summary(ReadText(entry.path()));
    }
    return files;
  }

  UpdateServer server_;
  TempFolder folder_;
  fs::path program_ = folder_.path() / "program";
  fs::path temp_ = folder_.path() / "tmp";
  std::string oldProgram_ = "old program";
  std::string newProgram_;
  std::string output_;
};

TEST_F(SilentUpdate, InstallsThePackageOverTheProgramFolder) {
  // Watches the replaced file throughout: it must always hold either the old or the
  // whole new content, never a part of it and never nothing.
  std::atomic<bool> running{true};
  std::set<std::string> seen;
  std::thread watcher([&] {
    while (running) {
      std::string content = ReadText(program_ / "ZROCR");
      seen.insert(content == oldProgram_ ? "old" : content == newProgram_ ? "new" : "partial " + std::to_string(content.size()));
    }
  });
  int exitValue = Run();
  running = false;
  watcher.join();

  EXPECT_EQ(exitValue, 1) << output_;
  EXPECT_EQ(ReadText(program_ / "ZROCR"), newProgram_);
  EXPECT_EQ(ReadText(program_ / "skins" / "main.xml"), "<Window/>");
  EXPECT_EQ(ReadText(program_ / "readme.txt"), "new readme");
  EXPECT_EQ(seen, (std::set<std::string>{"old", "new"}));

  std::string log = Log();
  std::string folder = program_.string();
  for (const std::string& line : {std::string("parse cloud file"), std::string("curl success "),
                                  std::string("parse cloud file success "), folder + "/ZROCR copy ok",
                                  folder + "/skins/main.xml copy ok", folder + "/readme.txt copy ok",
                                  std::string("APP Exit!")})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("fail"), std::string::npos) << log;
  // Nothing downloaded or unpacked outlives the run.
  EXPECT_EQ(fs::status(DownloadFolder()).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(DownloadFolder()));
}

TEST_F(SilentUpdate, DescriptionWith201IsAccepted) {
  server_.SetMode("201");
  EXPECT_EQ(Run(), 1) << output_;
  EXPECT_EQ(ReadText(program_ / "readme.txt"), "new readme");
}

TEST_F(SilentUpdate, SecondRunKeepsOneOlderLog) {
  WriteText(server_.dataDir() / "zrocr_up.json", R"({"update":[]})");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(Log().find("upinfo 0"), std::string::npos);
  EXPECT_NE(ReadText(program_ / "zrupdate_old.log").find("upinfo 0"), std::string::npos);
}

// A product already at the entry's version is left alone.
TEST_F(SilentUpdate, InstalledVersionIsNotUpdatedAgain) {
  fs::remove(program_ / "ZROCR");
  fs::copy_file("/proc/self/exe", program_ / "ZROCR");
  auto before = ProgramFiles();
  EXPECT_EQ(Run(), 0) << output_;
  EXPECT_NE(Log().find("up_url 0"), std::string::npos) << Log();
  EXPECT_EQ(ProgramFiles(), before);
  EXPECT_EQ(server_.RequestCount("/packages/"), 0);
}

// An installer is downloaded and verified on the silent road, and never run.
TEST_F(SilentUpdate, InstallerIsVerifiedAndNeverRun) {
  fs::path marker = folder_.path() / "installer-ran";
  WriteText(server_.dataDir() / "packages" / "setup.run", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  WriteText(server_.dataDir() / "zrocr_up.json",
            R"({"update":[{"upver":"9.0.0.1","exeurl":"${BASE}/packages/setup.run","exesha256":"${SHA256:setup.run}",
                "type":1,"notify":0,"on":1}]})");
  auto before = ProgramFiles();
  EXPECT_EQ(Run(), 1) << output_;
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_NE(Log().find("installer downloaded, not run on the silent road"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(DownloadFolder() / "setup.run")) << "no one would start it";
  EXPECT_EQ(ProgramFiles(), before);
  EXPECT_EQ(Log().find("silent update failed"), std::string::npos);

  server_.SetMode("baddigest");
  EXPECT_EQ(Run(), 3) << output_;
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(DownloadFolder() / "setup.run")) << "an installer that fails its check is removed";
  EXPECT_NE(Log().find("silent update failed"), std::string::npos);
}

// A published entry without a digest installs nothing.
TEST_F(SilentUpdate, PackageWithoutDigestInstallsNothing) {
  WriteText(server_.dataDir() / "zrocr_up.json",
            R"({"update":[{"upver":"9.0.0.1","zipurl":"${BASE}/packages/u.zip","type":2,"notify":0,"on":1}]})");
  auto before = ProgramFiles();
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(ProgramFiles(), before);
}

// A package whose item inflates past the size it declares fails to unpack: the run says
// so in its log and its exit value, the program folder stays as it was, and the package
// does not stay behind.
TEST_F(SilentUpdate, PackageThatCannotBeUnpackedFailsTheRun) {
  WriteLyingPackage(server_.dataDir() / "packages" / "u.zip", "new a");
  auto before = ProgramFiles();
  EXPECT_EQ(Run(), 3) << output_;
  EXPECT_EQ(ProgramFiles(), before);
  std::string log = Log();
  for (const char* line : {"bomb.bin crc error", "silent update failed"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("copy ok"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(DownloadFolder()));
}

// What a run killed in the middle of its work leaves in the download folder (a partial
// download, a whole package, an unpack folder) is gone after the next run.
TEST_F(SilentUpdate, NextRunRemovesWhatAKilledRunLeft) {
  WriteText(server_.dataDir() / "zrocr_up.json", R"({"update":[]})");
  EXPECT_EQ(Run(), 0);
  fs::create_directories(DownloadFolder() / "unpack-17" / "items");
  for (const char* name : {"u.zip", "u.zip.part", "unpack-17/items/ZROCR"}) WriteText(DownloadFolder() / name, "left");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(fs::is_empty(DownloadFolder()));
}

struct FaultCase {
  const char* mode;
  int exitValue;
  const char* logLine;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.mode; }

class ServerFault : public SilentUpdate, public testing::WithParamInterface<FaultCase> {};

// Each fault ends the run by itself, in time, with nothing installed; the per-product
// lock is gone with the process, so the next run reaches the server again.
TEST_P(ServerFault, EndsTheRunWithNothingInstalled) {
  server_.SetMode(GetParam().mode);
  auto before = ProgramFiles();
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(20), GetParam().exitValue) << output_;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_EQ(ProgramFiles(), before);
  EXPECT_FALSE(fs::exists(folder_.path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(program_.parent_path() / "escape.txt"));
  EXPECT_NE(Log().find(GetParam().logLine), std::string::npos) << Log();
  // A hostile server gets to send little more than the package it announced.
  EXPECT_LT(server_.Tally("package-bytes"), 16 << 20);
  if (fs::exists(DownloadFolder())) {
    EXPECT_TRUE(fs::is_empty(DownloadFolder()));
  }

  int requests = server_.RequestCount("/paypage/");
  server_.SetMode("");
  EXPECT_EQ(Run(), 1) << "the next run installs";
  EXPECT_EQ(server_.RequestCount("/paypage/"), requests + 1);
  EXPECT_EQ(ReadText(program_ / "readme.txt"), "new readme");
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerFault,
                         testing::Values(FaultCase{"404", 0, "upinfo 0"}, FaultCase{"notjson", 0, "upinfo 0"},
                                         FaultCase{"redirect", 0, "upinfo 0"},
                                         FaultCase{"hugedoc", 0, "update description larger than"},
                                         FaultCase{"nolength", 3, "silent update failed"},
                                         FaultCase{"cut", 3, "silent update failed"},
                                         FaultCase{"slow", 3, "silent update failed"},
                                         FaultCase{"baddigest", 3, "silent update failed"},
                                         FaultCase{"dotdot", 3, "silent update failed"},
                                         FaultCase{"overlong", 3, "download passed its announced size"},
                                         FaultCase{"hugesize", 3, "more than the limit of"}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
