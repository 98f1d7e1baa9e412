/*
 * Builds the temp folders, ZIP packages, TLS server and child processes that the updater tests run
 * against. UpdateServer makes its certificates with the openssl command, starts zrocr-services,
 * learns its port from a line on the child's standard output, and is then steered through HTTPS
 * control requests. RunningProgram starts a program under test, drains its output on a reader
 * thread and polls for its end. Setup failures mostly throw, while a program that cannot be
 * started reports -1 from Wait.
 */
#include "TestSupport.h"

#include <minizip/zip.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <httplib.h>

extern char** environ;

namespace updater_test {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zrupdate-test-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so the string holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code form keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; callers that
// care must check existence themselves.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Sha256Hex(const fs::path& path) {
  std::string bytes = ReadText(path);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string text;
  char hex[3];
  // Two lowercase digits per byte, zero-padded: 0x0a becomes "0a", and the 32 bytes of SHA-256
  // become 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text += hex;
  }
  return text;
}

// Names go into the archive exactly as given, so a test can store "../escape.txt". An empty list
// still yields a valid archive, which is only the end record.
void WriteZip(const fs::path& path, const std::vector<ZipItem>& items) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("cannot create " + path.string());
  for (const auto& item : items) {
    zip_fileinfo info{};
    if (item.name.ends_with('/')) info.external_fa = 0x10;
    zipOpenNewFileInZip64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    if (!item.content.empty()) zipWriteInFileInZip(zip, item.content.data(), static_cast<unsigned>(item.content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

void DeclareSize(const fs::path& package, const std::string& name, std::uint32_t size) {
  std::string bytes = ReadText(package);
  // Offsets count from the signature. The first row describes a local header, the second a central
  // directory entry.
  struct {
    std::uint32_t signature;
    std::size_t sizeAt, nameLengthAt, nameAt;
  } const headers[] = {{0x04034b50, 22, 26, 30}, {0x02014b50, 24, 28, 46}};
  // ZIP numbers are little-endian: bytes 08 00 give 8, the length of "bomb.bin". The casts to
  // uint8_t keep bytes from 0x80 up from turning negative.
  auto read16 = [&](std::size_t at) {
    return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8;
  };
  for (const auto& header : headers) {
    const std::string signature(reinterpret_cast<const char*>(&header.signature), 4);
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
      // A signature can also occur by chance in compressed data, so only a header followed by the
      // whole name is changed.
      if (bytes.compare(at + header.nameAt, read16(at + header.nameLengthAt), name) != 0) continue;
      // Low byte first: 100 is written as 64 00 00 00. Four bytes replace four, so no other offset
      // in the archive moves.
      for (int i = 0; i < 4; ++i) bytes[at + header.sizeAt + i] = static_cast<char>(size >> (8 * i));
    }
  }
  WriteText(package, bytes);
}

void WriteLyingPackage(const fs::path& path, const std::string& contentOfA) {
  WriteZip(path, {{"a.txt", contentOfA}, {"bomb.bin", std::string(8 << 20, '\0')}});
  // Only the declared size changes; the checksum and the compressed data stay those of the 8 MiB
  // item.
  DeclareSize(path, "bomb.bin", 100);
}

namespace {

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

UpdateServer::UpdateServer() {
  const fs::path& dir = folder_.path();
  dataDir_ = dir / "data";
  fs::create_directories(dataDir_ / "packages");
  caFile_ = dir / "ca.pem";
  std::string d = dir.string();
  // This self-signed certificate is what clients are given through caFile() to verify the server.
  Run("cd '" + d + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 "
      "-subj '/CN=Update Test CA' -addext basicConstraints=critical,CA:TRUE >/dev/null 2>&1");
  Run("cd '" + d + "' && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
      "-subj '/CN=127.0.0.1' >/dev/null 2>&1 && printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
      "-extfile san.ext >/dev/null 2>&1");

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string program = std::string(ZROCR_PROGRAM_DIR) + "/zrocr-services";
  std::string cert = (dir / "server.pem").string(), key = (dir / "server.key").string(), data = dataDir_.string();
  std::vector<char*> argv = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"),
                             const_cast<char*>("--tls-cert"), cert.data(), const_cast<char*>("--tls-key"),
                             key.data(), const_cast<char*>("--data-dir"), data.data(), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child must hold the only write end; otherwise the read below would never see end of file
  // if the server exits without a word.
  close(pipeEnds[1]);
  if (spawned != 0) throw std::runtime_error("cannot start zrocr-services");
  pid_ = pid;
  std::string line;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeEnds[0]);
  // "listening on 43210" sets port_ to 43210. Having waited for this line, the constructor returns
  // with a port that base() and Control can use.
  if (std::sscanf(line.c_str(), "listening on %d", &port_) != 1) throw std::runtime_error("server said: " + line);
}

UpdateServer::~UpdateServer() {
  if (pid_ > 0) {
    // Waiting for the process here means it has ended before the member folder_ removes its data
    // and keys.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string UpdateServer::Control(const std::string& pathAndQuery) {
  httplib::SSLClient client("127.0.0.1", port_);
  client.set_ca_cert_path(caFile_.c_str());
  client.enable_server_certificate_verification(true);
  auto reply = client.Get(pathAndQuery.c_str());
  if (!reply || reply->status != 200) throw std::runtime_error("control request failed: " + pathAndQuery);
  return reply->body;
}

// The value goes into the query unescaped, so it must be plain text; the tests pass an empty one
// to return to normal serving.
void UpdateServer::SetMode(const std::string& value) { Control("/__control/mode?name=update&value=" + value); }

int UpdateServer::RequestCount(const std::string& prefix) {
  std::istringstream lines(Control("/__control/records"));
  int count = 0;
  // Each record is one line. The quote before the prefix anchors it to the start of the path.
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"path\":\"" + prefix) != std::string::npos) ++count;
  return count;
}

long long UpdateServer::Tally(const std::string& name) { return std::stoll(Control("/__control/tally?name=" + name)); }

void CopyUpdaterInto(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    std::string name = entry.path().filename().string();
    // Searching for ".so" anywhere also takes versioned names such as "libx.so.3". copy_file
    // refuses an existing target, so folder must not hold these files yet.
    if (name == "zrupdate" || (name.starts_with("lib") && name.find(".so") != std::string::npos))
      fs::copy_file(entry.path(), folder / name);
  }
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& extraEnvironment) {
  // Additions come before the inherited entries, so a lookup that takes the first match, as
  // glibc's getenv does, finds the test's TMPDIR and not the caller's.
  std::vector<std::string> environment = extraEnvironment;
  // The updater needs no display: it never sees the caller's, only one given here.
  for (char** entry = environ; *entry; ++entry)
    if (std::string_view(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
  // These pointers refer into the strings of environment and args, so both vectors must be
  // complete before their pointers are gathered.
  std::vector<char*> envp, argv;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  for (auto& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipeEnds[0]);
    return;
  }
  // Reading while the program runs keeps a full pipe from blocking it until Wait kills it. The
  // thread owns the descriptor and ends once every write end is closed, including copies inherited
  // by the program's own children.
  reader_ = std::thread([this, fd = pipeEnds[0]] {
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      std::lock_guard lock(outputMutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  });
}

RunningProgram::~RunningProgram() {
  // A program still running gets no further time: Wait(0) checks once, then kills it as soon as
  // the deadline has passed.
  if (pid_ > 0 && !ended_) Wait(0);
  if (reader_.joinable()) reader_.join();
}

int RunningProgram::Wait(int timeoutSeconds) {
  if (pid_ <= 0) return -1;
  // The process is already reaped, so later calls return the stored result.
  if (ended_) return result_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit value 3 stays 3; death by signal 11 gives 139, so a crash differs from a timeout's
      // -1.
      result_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      result_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ended_ = true;
  // Joining after the process has ended makes Output() complete once Wait returns.
  if (reader_.joinable()) reader_.join();
  return result_;
}

std::string RunningProgram::Output() {
  // The reader may still be appending, so a call before Wait returns a copy of what has arrived so
  // far.
  std::lock_guard lock(outputMutex_);
  return output_;
}

int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
               int timeoutSeconds, std::string* output) {
  RunningProgram program(arguments, extraEnvironment);
  int result = program.Wait(timeoutSeconds);
  if (output) *output = program.Output();
  return result;
}

}  // namespace updater_test
