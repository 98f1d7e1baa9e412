// Helpers shared by the updater's tests: private temp folders, ZIP packages, the
// stand-in update server over TLS with a certificate authority made for the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace updater_test {

namespace fs = std::filesystem;

// A fresh private folder under $TMPDIR or /tmp, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadText(const fs::path& path);
void WriteText(const fs::path& path, const std::string& text);
std::string Sha256Hex(const fs::path& path);

struct ZipItem {
  std::string name;     // a name ending in "/" is a directory item
  std::string content;
};
void WriteZip(const fs::path& path, const std::vector<ZipItem>& items);
// Makes the item of that name declare size bytes, in its local header and in the
// central directory: a package whose sizes lie.
void DeclareSize(const fs::path& package, const std::string& name, std::uint32_t size);
// A package whose "bomb.bin" inflates to 8 MiB of zeros and declares 100 bytes, after
// "a.txt" with the given content.
void WriteLyingPackage(const fs::path& path, const std::string& contentOfA);

// zrocr-services on a free port with a certificate authority and a server certificate
// for 127.0.0.1 made in a private folder; the data folder holds documents and packages.
class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  const fs::path& dataDir() const { return dataDir_; }
  const fs::path& caFile() const { return caFile_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  void SetMode(const std::string& value);
  // Number of recorded requests whose path starts with prefix.
  int RequestCount(const std::string& prefix);
  // A tally the server keeps, such as "package-bytes" (package bytes it got to send).
  long long Tally(const std::string& name);

 private:
  std::string Control(const std::string& pathAndQuery);

  TempFolder folder_;
  fs::path dataDir_, caFile_;
  int pid_ = -1;
  int port_ = 0;
};

// Makes folder a program folder of zrupdate of its own (the program and the libraries
// it loads), where it reads its settings and writes its log.
void CopyUpdaterInto(const fs::path& folder);

// A program started with arguments and an environment addition, without the caller's
// DISPLAY; its output is collected. Killed by Wait when it outlives the time given.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // The exit status, or -1 when it did not end in time (it is then killed).
  int Wait(int timeoutSeconds);
  std::string Output();

 private:
  int pid_ = -1;
  bool ended_ = false;
  int result_ = -1;
  std::thread reader_;
  std::mutex outputMutex_;
  std::string output_;
};

// Runs a program with arguments and an environment addition, without DISPLAY; returns its exit status
// (-1 when it did not end within timeoutSeconds; it is then killed).
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
               int timeoutSeconds, std::string* output = nullptr);

}  // namespace updater_test
