/*
 * Sets up glog to write a single file and maps the updater's levels to glog's severities. Init
 * rotates the previous run's file before glog can open a new one, and stores the threshold that
 * Write checks for each line.
 */
#include "LogHelper.h"

#include <atomic>
#include <filesystem>

#include "platform/codepage.h"

namespace {

std::atomic<int> minimumLevel{kLogInfo};

}  // namespace

google::LogSeverity GlogSeverity(int level, bool forLine) {
  static constexpr google::LogSeverity kByLevel[] = {google::GLOG_INFO, google::GLOG_INFO, google::GLOG_WARNING,
                                                     google::GLOG_ERROR, google::GLOG_FATAL};
  // Out of range levels are clamped: -1 gives INFO, while 7 gives FATAL as a threshold but ERROR
  // for a line. Only 0 to 3 reach the table.
  if (level < kLogDebug) return google::GLOG_INFO;
  if (level >= kLogFatal) return forLine ? google::GLOG_ERROR : google::GLOG_FATAL;
  return kByLevel[level];
}

void LogHelper::Rotate(const std::string& name, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::path oldLog = folder + name + "_old.log";
  fs::path currentLog = folder + name + ".log";
  std::error_code error;
  fs::remove(oldLog, error);
  fs::rename(currentLog, oldLog, error);
  // When the rename fails, the current log is deleted instead, so the new run does not continue in
  // the old file. On a first run there is nothing to rename or delete.
  if (error) fs::remove(currentLog, error);
}

void LogHelper::Init(const std::string& name, const std::string& folder, int minimumLevel_, int maximumMegabytes) {
  Rotate(name, folder);
  minimumLevel = minimumLevel_;
  FLAGS_timestamp_in_logfile_name = false;
  FLAGS_log_dir = folder;
  FLAGS_max_log_size = static_cast<unsigned>(maximumMegabytes);
  FLAGS_stop_logging_if_full_disk = true;
  FLAGS_logtostderr = false;
  FLAGS_alsologtostderr = false;
  FLAGS_colorlogtostderr = false;
  FLAGS_logbufsecs = 0;
  FLAGS_minloglevel = GlogSeverity(minimumLevel_, false);
  FLAGS_stderrthreshold = GlogSeverity(minimumLevel_, false);
  // Static because glog may keep the pointer it is given.
  static std::string programName;
  programName = name;
  google::InitGoogleLogging(programName.c_str());
  // Every line goes into the one file; glog's per-severity files are switched off.
  google::SetLogDestination(google::GLOG_INFO, (folder + name + ".log").c_str());
  google::SetLogSymlink(google::GLOG_INFO, "");
  for (google::LogSeverity severity : {google::GLOG_WARNING, google::GLOG_ERROR, google::GLOG_FATAL})
    google::SetLogDestination(severity, "");
}

bool LogHelper::Write(const wchar_t* text, int level) {
  // Levels 0 and 1 are both INFO to glog, so only this check can hold back a DEBUG line when the
  // minimum is 1.
  if (!text || level < minimumLevel) return false;
  google::LogMessage("", 0, GlogSeverity(level, true)).stream() << WideToUtf8(text);
  return true;
}

void LogHelper::Shutdown() { google::ShutdownGoogleLogging(); }
