/*
 * Starts the service program on a port the system picks, learns that port from its first output
 * line, and then steers and reads it over HTTP. Each call opens its own client, so the only state
 * kept is the process and its port.
 */
#include "ServicesProcess.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

ServicesProcess::ServicesProcess() : process_({ZROCR_PROGRAM_DIR "/zrocr-services", "--port", "0"}) {
  // The first line is "listening on PORT".
  std::sscanf(process_.FirstLine().c_str(), "listening on %d", &port_);
}

ServicesProcess::~ServicesProcess() = default;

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
  // An unreachable service looks the same as an empty recording.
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
    // The deadline is tested after a fetch, so even a wait of 0 ms looks once; on time-out the
    // result is empty.
    if (!matching.empty() || std::chrono::steady_clock::now() >= deadline) return matching;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
