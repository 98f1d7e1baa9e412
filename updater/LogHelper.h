// The updater's log over glog: one file per run in the updater's folder, named after
// the program ("zrupdate.log"), with the run before kept as "zrupdate_old.log".
#pragma once

#include <glog/logging.h>

#include <string>

// The updater numbers its levels 0 DEBUG, 1 INFO, 2 WARNING, 3 ERROR, 4 FATAL.
enum LogLevel { kLogDebug = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3, kLogFatal = 4 };

// glog's severity for one of the updater's levels. glog has no DEBUG, so it folds into
// INFO. When forLine is set FATAL becomes ERROR: glog ends the program after a FATAL
// line, and a log line must never do that.
google::LogSeverity GlogSeverity(int level, bool forLine);

// A log line with a fixed source name in place of the file name.
#define UPDATER_LOG(source, severity) google::LogMessage(source, __LINE__, google::GLOG_##severity).stream()

class LogHelper {
 public:
  static void Init(const std::string& name, const std::string& folder, int minimumLevel, int maximumMegabytes);
  static bool Write(const wchar_t* text, int level);
  static void Shutdown();
  static void Rotate(const std::string& name, const std::string& folder);
};
