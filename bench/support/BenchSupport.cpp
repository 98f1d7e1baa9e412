/*
 * Times work for the benchmarks and reads load, memory and processor figures from /proc. The
 * timing functions build on Seconds, and BestInTurns wraps its works as self-timing measures for
 * BestMeasuredInTurns. Nothing is kept between calls except the buffering mode StartFigureLines
 * gives standard output.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

// The steady clock never jumps when the system time is adjusted.
double Seconds(const std::function<void()>& work) {
  auto started = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

std::vector<double> BestInTurns(int runs, const std::vector<std::function<void()>>& works) {
  std::vector<std::function<double()>> measures;
  // The lambdas refer to the caller's works without copying them; they are used up before this
  // function returns.
  for (const auto& work : works) measures.push_back([&work] { return Seconds(work); });
  return BestMeasuredInTurns(runs, measures);
}

std::vector<double> BestMeasuredInTurns(int runs, const std::vector<std::function<double()>>& measures) {
  // Results keep the order of measures. With no rounds they stay at 1e9.
  std::vector<double> best(measures.size(), 1e9);
  for (int round = 0; round < runs; ++round)
    for (size_t i = 0; i < measures.size(); ++i) best[i] = std::min(best[i], measures[i]());
  return best;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  // Only standard output is piped; error messages go where this process's own go.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

std::string MachineLine() {
  std::ifstream loadFile("/proc/loadavg");
  std::string one, five, fifteen;
  loadFile >> one >> five >> fifteen;
  return "machine: " + std::to_string(std::thread::hardware_concurrency()) + " cores, load " + one + " " + five + " " +
         fifteen;
}

void StartFigureLines() {
  // Buffering has to be set before the first output to the stream.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%s\n", MachineLine().c_str());
}

double StatusMegabytes(const std::string& field, pid_t pid) {
  std::ifstream status(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return -1;
}

double ProcessorSeconds(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(statFile, stat)) return -1;
  // The name in parentheses may hold spaces; the fields after it are plain numbers.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoul(field);
    if (index == 15) {
      system = std::stoul(field);
      break;
    }
  }
  // Fields 14 and 15 count clock ticks: 150 + 50 at 100 ticks a second are 2 seconds.
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
