// The library's log: one line per finished transfer in "webreq.log" inside
// the folder the host names with http_init_log. Without a folder nothing is
// written anywhere; the library never prints.
#pragma once

#include <mutex>
#include <string>

namespace webreq {

class TransferLog {
 public:
  static TransferLog& Instance();

  // Creates the folder when it is missing.
  void SetFolder(const std::string& utf8_folder);
  void Write(const std::string& line);

 private:
  std::mutex mutex_;
  std::string file_;
};

}  // namespace webreq
