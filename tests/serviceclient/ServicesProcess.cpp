#include "ServicesProcess.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

extern char** environ;

ServicesProcess::ServicesProcess() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string program = ZROCR_PROGRAM_DIR "/zrocr-services";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipeEnds[0]);
    return;
  }
  // The first line is "listening on PORT"; the rest of the output is not read.
  std::string line;
  char character;
  while (read(pipeEnds[0], &character, 1) == 1 && character != '\n') line += character;
  close(pipeEnds[0]);
  std::sscanf(line.c_str(), "listening on %d", &port_);
}

ServicesProcess::~ServicesProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string ServicesProcess::BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool ServicesProcess::SetMode(const std::string& name, const std::string& value) {
  httplib::Client client("127.0.0.1", port_);
  const auto result = client.Get(("/__control/mode?name=" + httplib::detail::encode_query_param(name) +
                                  "&value=" + httplib::detail::encode_query_param(value))
                                     .c_str());
  return result && result->status == 200;
}

std::vector<std::string> ServicesProcess::Records() {
  httplib::Client client("127.0.0.1", port_);
  std::vector<std::string> lines;
  const auto result = client.Get("/__control/records");
  if (!result) return lines;
  std::istringstream text(result->body);
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> ServicesProcess::WaitForRecords(const std::string& path, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    std::vector<std::string> matching;
    for (const std::string& line : Records())
      if (line.find("\"path\":\"" + path + "\"") != std::string::npos) matching.push_back(line);
    if (!matching.empty() || std::chrono::steady_clock::now() >= deadline) return matching;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
