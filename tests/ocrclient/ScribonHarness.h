// What the scribon tests drive: a real zrocr-services process on a free port, and a
// program folder of their own (the probe program beside the real deliverables and a
// settings file pointing at that server), with a private temporary folder.
#pragma once

#include <json/json.h>

#include "ReadyProcess.h"

#include <map>
#include <string>
#include <vector>

namespace scribon_test {

// A folder under $TMPDIR (or /tmp) removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class ServicesProcess {
 public:
  explicit ServicesProcess(const std::string& dataDir = "");
  int port() const { return port_; }
  int pid() const { return process_.pid(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetMode(const std::string& name, const std::string& value);
  std::vector<Json::Value> Records();

 private:
  test_support::ReadyProcess process_;
  int port_ = 0;
};

struct ProbeBlock {
  int left, top, right, bottom, groupId;
  std::string text;  // the bytes scribon returned (GBK)
};

struct ProbeCall {
  std::string call;
  int code = -1;
  std::vector<ProbeBlock> blocks;  // after the sentinel block
  bool sentinelKept = false;
  std::vector<std::string> log;  // the lines scribon logged during the call
  std::string path;
  bool sizeOk = false;
  int width = 0, height = 0;
};

class ProgramFolder {
 public:
  // settings: the lines of settings.ini.
  explicit ProgramFolder(const std::string& settings);
  // Runs the probe with its own temporary folder; WEBREQ_* variables may be added.
  std::vector<ProbeCall> Run(const std::string& picture, const std::vector<std::string>& calls,
                             const std::map<std::string, std::string>& environment = {});
  ProbeCall RunOne(const std::string& picture, const std::string& call) { return Run(picture, {call}).at(0); }
  // Files (not folders) left anywhere below the probe's temporary folder.
  std::vector<std::string> TempFilesLeft() const;
  const std::string& tempFolder() const { return temp_; }
  const std::string& path() const { return folder_.path(); }

 private:
  ScratchFolder folder_;
  std::string temp_;
};

std::string SettingsFor(const ServicesProcess& server);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// GBK bytes of UTF-8 text, as scribon returns texts.
std::string Gbk(const std::string& utf8);
std::string Fixture(const std::string& name);
// 32 lower-case hexadecimal digits.
std::string Md5Hex(const std::string& bytes);
// Standard Base64 with "=" padding, written apart from scribon's so that each checks the other.
std::string Base64(const std::string& bytes);

}  // namespace scribon_test
