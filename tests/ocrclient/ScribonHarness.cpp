/*
 * Runs the client from outside, as a separate probe process against a local service process, and
 * turns what the probe prints into values a test can compare. The service comes first: its port
 * goes through SettingsFor into the settings.ini that ProgramFolder writes. A test then sets the
 * service's modes, calls Run, and reads the requests back with Records. Trouble in starting or
 * steering either process throws, while a result code of the client is handed to the test as data.
 */
#include "ScribonHarness.h"

#include <httplib.h>
#include <iconv.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace scribon_test {
namespace {

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Takes lower-case digits only: '7' gives 7 and 'c' gives 12.
int FromHex(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

std::string Unhex(const std::string& hex) {
  // A lone "-" stands for an empty text, as an empty field would leave nothing for >> to read.
  if (hex == "-") return "";
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(FromHex(hex[i]) * 16 + FromHex(hex[i + 1]));
  return bytes;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = TempRoot() + "/scribon-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so path_ can be set only after it.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error_code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

namespace {

// Port 0 lets the system pick a free port, so services can run side by side; the constructor below
// reads the chosen one from the first line printed.
std::vector<std::string> ServicesCommand(const std::string& dataDir) {
  std::vector<std::string> argv = {std::string(ZROCR_PROGRAM_DIR) + "/zrocr-services", "--port", "0"};
  if (!dataDir.empty()) argv.insert(argv.end(), {"--data-dir", dataDir});
  return argv;
}

}  // namespace

ServicesProcess::ServicesProcess(const std::string& dataDir) : process_(ServicesCommand(dataDir)) {
  if (std::sscanf(process_.FirstLine().c_str(), "listening on %d", &port_) != 1)
    throw std::runtime_error("zrocr-services did not start");
}

void ServicesProcess::SetMode(const std::string& name, const std::string& value) {
  httplib::Client client("127.0.0.1", port_);
  // The value travels as the body: a canned reply may be longer than a URL can be.
  auto result = client.Post(("/__control/mode?name=" + httplib::detail::encode_query_param(name)).c_str(), value,
                            "application/octet-stream");
  // An empty result means that no answer came, so it is tested before the status. Throwing keeps a
  // test from going on under the previous mode.
  if (!result || result->status != 200) throw std::runtime_error("mode not set: " + name);
}

// The service answers with one JSON object per line. Lines that do not parse are left out, and
// without an answer the list is empty.
std::vector<Json::Value> ServicesProcess::Records() {
  httplib::Client client("127.0.0.1", port_);
  auto result = client.Get("/__control/records");
  std::vector<Json::Value> records;
  if (!result) return records;
  std::istringstream lines(result->body);
  std::string line;
  Json::CharReaderBuilder builder;
  while (std::getline(lines, line)) {
    Json::Value record;
    std::string errors;
    std::istringstream stream(line);
    if (Json::parseFromStream(builder, stream, &record, &errors)) records.push_back(record);
  }
  return records;
}

std::string SettingsFor(const ServicesProcess& server) { return "[ocr]\nurl=" + server.url() + "\n"; }

ProgramFolder::ProgramFolder(const std::string& settings) {
  // The probe is copied, not linked, so that its own folder is the program folder; the
  // deliverables beside it are links to the build's.
  fs::copy_file(std::string(ZROCR_TEST_BINARY_DIR) + "/scribon_probe", folder_ / "scribon_probe");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    // Only links are placed here, so a test can remove a library from its folder without touching
    // the build's copy.
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder_ / entry.path().filename().string());
  }
  WriteFile(folder_ / "settings.ini", settings);
  temp_ = folder_ / "tmp";
  fs::create_directory(temp_);
}

// All calls go to one probe process. Its output is read by the first word of each line: "log"
// lines come before the "result" they belong to, "block" lines after it.
std::vector<ProbeCall> ProgramFolder::Run(const std::string& picture, const std::vector<std::string>& calls,
                                          const std::map<std::string, std::string>& environment) {
  // The limit only stops a probe that hangs: on a machine kept busy, shrinking a large
  // picture takes over a minute. It stays below the test runner's own limit.
  std::string command = "cd / && timeout 240 env TMPDIR='" + temp_ + "'";
  // These follow TMPDIR, so an entry of that name would win. The single quotes keep blanks in a
  // value, which must not hold a single quote itself.
  for (const auto& [name, value] : environment) command += " " + name + "='" + value + "'";
  command += " '" + (folder_ / "scribon_probe") + "' '" + picture + "'";
  for (const auto& call : calls) command += " " + call;
  FILE* output = popen(command.c_str(), "r");
  if (!output) throw std::runtime_error("probe did not start");
  std::vector<ProbeCall> results;
  std::vector<std::string> logged;
  char buffer[65536];
  while (std::fgets(buffer, sizeof buffer, output)) {
    std::istringstream line(buffer);
    std::string kind;
    line >> kind;
    if (kind == "log") {
      std::string text;
      std::getline(line >> std::ws, text);
      logged.push_back(text);
    } else if (kind == "result") {
      ProbeCall call;
      line >> call.call >> call.code;
      // Takes the lines logged since the previous result; clear() then gives the moved-from vector
      // a known empty state.
      call.log = std::move(logged);
      logged.clear();
      results.push_back(call);
    } else if (kind == "block" && !results.empty()) {
      ProbeBlock block;
      std::string hex;
      line >> block.left >> block.top >> block.right >> block.bottom >> block.groupId >> hex;
      block.text = Unhex(hex);
      // The first block with this text and left edge is the one the caller already had, and sets
      // the flag. A second one counts as an ordinary block, so a duplicate shows up in the
      // comparison.
      if (block.text == "sentinel" && block.left == -7 && !results.back().sentinelKept) results.back().sentinelKept = true;
      else results.back().blocks.push_back(block);
    } else if (kind == "path") {
      ProbeCall call;
      line >> call.call;
      std::getline(line >> std::ws, call.path);
      results.push_back(call);
    } else if (kind == "size") {
      ProbeCall call;
      int ok = 0;
      line >> call.call >> ok >> call.width >> call.height;
      call.sizeOk = ok == 1;
      results.push_back(call);
    }
  }
  int status = pclose(output);
  // timeout exits with 124 when its limit is reached, so a hanging probe throws here just as a
  // crashed one does.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("probe failed: " + command);
  return results;
}

std::vector<std::string> ProgramFolder::TempFilesLeft() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(temp_))
    if (!entry.is_directory()) files.push_back(entry.path().string());
  return files;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

std::string Gbk(const std::string& utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  // GBK needs no more bytes than UTF-8 for a character, so this is ample. For "乗", 3 bytes in, the
  // buffer is 10, 8 stay unused, and the resize leaves 2.
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
  char* source = in.data();
  char* target = out.data();
  size_t sourceLeft = in.size(), targetLeft = out.size();
  iconv(converter, &source, &sourceLeft, &target, &targetLeft);
  iconv_close(converter);
  out.resize(out.size() - targetLeft);
  return out;
}

std::string Fixture(const std::string& name) { return std::string(ZROCR_TEST_FIXTURES) + "/" + name; }

}  // namespace scribon_test

namespace scribon_test {

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    // The leading zero matters: byte 10 must give "0a", or the text would fall short of 32 digits.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::string Base64(const std::string& bytes) {
  static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast keeps bytes from 0x80 up from being sign-extended over the group. "a" gives
    // 0x610000, whose sextets 24 and 16 become "YQ", padded to "YQ==".
    unsigned group = (unsigned char)bytes[i] << 16;
    if (i + 1 < bytes.size()) group |= (unsigned char)bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) group |= (unsigned char)bytes[i + 2];
    text += kTable[group >> 18];
    text += kTable[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kTable[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kTable[group & 63] : '=';
  }
  return text;
}

}  // namespace scribon_test
