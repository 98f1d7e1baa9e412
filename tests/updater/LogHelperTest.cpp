// The updater's log: severity mapping, the file's name and the kept older run.
#include <gtest/gtest.h>

#include "LogHelper.h"
#include "TestSupport.h"

namespace {

using namespace updater_test;

// Checks how the updater's levels become glog severities and how LogHelper names, rotates and
// filters its log. The mapping is a plain table, and Rotate is tried on a scratch folder without
// starting glog. The last test goes through Init, writing and Shutdown in that order, and reads
// the file only after Shutdown.
TEST(GlogSeverity, MapsTheUpdaterLevels) {
  // The flag tells a threshold setting (false) from the severity of a line (true). Fatal becomes
  // ERROR for a line because a glog FATAL line aborts the process. Levels out of range go to the
  // nearest end: -3 to INFO, 9 to fatal.
  struct {
    int level;
    google::LogSeverity setting, line;
  } const cases[] = {{kLogDebug, google::GLOG_INFO, google::GLOG_INFO},
                     {kLogInfo, google::GLOG_INFO, google::GLOG_INFO},
                     {kLogWarning, google::GLOG_WARNING, google::GLOG_WARNING},
                     {kLogError, google::GLOG_ERROR, google::GLOG_ERROR},
                     {kLogFatal, google::GLOG_FATAL, google::GLOG_ERROR},
                     {-3, google::GLOG_INFO, google::GLOG_INFO},
                     {9, google::GLOG_FATAL, google::GLOG_ERROR}};
  for (const auto& c : cases) {
    EXPECT_EQ(GlogSeverity(c.level, false), c.setting) << c.level;
    EXPECT_EQ(GlogSeverity(c.level, true), c.line) << c.level;
  }
}

TEST(LogHelper, RotateKeepsExactlyTheRunBefore) {
  TempFolder folder;
  std::string dir = folder.path().string() + "/";
  LogHelper::Rotate("zrupdate", dir);  // nothing to rotate yet
  EXPECT_TRUE(fs::is_empty(folder.path()));
  WriteText(folder.path() / "zrupdate.log", "run 1");
  LogHelper::Rotate("zrupdate", dir);
  WriteText(folder.path() / "zrupdate.log", "run 2");
  // The second rotation has to replace an existing zrupdate_old.log, so "run 1" is lost and "run
  // 2" takes its place.
  LogHelper::Rotate("zrupdate", dir);
  EXPECT_EQ(ReadText(folder.path() / "zrupdate_old.log"), "run 2");
  EXPECT_FALSE(fs::exists(folder.path() / "zrupdate.log"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// glog starts once per process; ctest runs each case in a process of its own.
TEST(LogHelper, WritesOneFileNamedAfterTheProgram) {
  TempFolder folder;
  std::string dir = folder.path().string() + "/";
  // Init rotates by itself: this text is expected in zrupdate_old.log further down.
  WriteText(folder.path() / "zrupdate.log", "previous run\n");
  LogHelper::Init("zrupdate", dir, kLogInfo, 10);
  EXPECT_FALSE(LogHelper::Write(nullptr, kLogInfo));
  EXPECT_FALSE(LogHelper::Write(L"below the minimum", kLogDebug));
  EXPECT_TRUE(LogHelper::Write(L"/opt/zrocr/日志 copy ok", kLogInfo));
  EXPECT_TRUE(LogHelper::Write(L"fatal folds into error", kLogFatal));
  UPDATER_LOG("getcloudinfo", INFO) << "curl success ";
  UPDATER_LOG("zrupdate", ERROR) << "read test file error";
  LogHelper::Shutdown();
  std::string log = ReadText(folder.path() / "zrupdate.log");
  EXPECT_EQ(ReadText(folder.path() / "zrupdate_old.log"), "previous run\n");
  EXPECT_NE(log.find("/opt/zrocr/日志 copy ok"), std::string::npos) << log;
  EXPECT_EQ(log.find("below the minimum"), std::string::npos);
  EXPECT_NE(log.find("fatal folds into error"), std::string::npos);
  EXPECT_NE(log.find("getcloudinfo:"), std::string::npos);
  // The bracket closes glog's line prefix, so this checks that the message follows it directly.
  EXPECT_NE(log.find("] curl success"), std::string::npos);
  EXPECT_NE(log.find("zrupdate:"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2) << "no per-severity files";
}

}  // namespace
