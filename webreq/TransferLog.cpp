#include "TransferLog.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace webreq {

TransferLog& TransferLog::Instance() {
  // An object, not a leaked allocation: unloading the library must free it. The
  // transfer engine makes it before itself, so it still stands while the engine
  // calls back the transfers it ends at exit.
  static TransferLog log;
  return log;
}

void TransferLog::SetFolder(const std::string& utf8_folder) {
  std::error_code ignored;
  std::filesystem::create_directories(utf8_folder, ignored);
  std::lock_guard lock(mutex_);
  file_ = (std::filesystem::path(utf8_folder) / "webreq.log").string();
}

void TransferLog::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (file_.empty()) return;
  std::ofstream out(file_, std::ios::app);
  if (!out) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  out << stamp << ' ' << line << '\n';
}

}  // namespace webreq
