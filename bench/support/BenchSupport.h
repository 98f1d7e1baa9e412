// What the benchmarks share: timing a piece of work, running a reference command, and
// the state of the machine the figures were measured on.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Wall-clock seconds the work takes.
double Seconds(const std::function<void()>& work);
// The shortest of runs timings: the run least disturbed by the rest of the machine.
double BestOf(int runs, const std::function<void()>& work);
// The shortest timing of each piece of work, the pieces run in turns for runs rounds, so
// that a change in the machine's load touches each alike.
std::vector<double> BestInTurns(int runs, const std::vector<std::function<void()>>& works);
// The same for pieces of work that time themselves (returning seconds): for work whose
// setting up (threads, a server) is not part of what is measured.
std::vector<double> BestMeasuredInTurns(int runs, const std::vector<std::function<double()>>& measures);
// Runs the command through the shell and returns its standard output.
std::string RunCommand(const std::string& command);
// "machine: N cores, load L1 L5 L15": a ratio depends on how busy the machine was.
std::string MachineLine();
// Standard output by lines, so that each figure shows as soon as it is measured, opened
// with the machine line.
void StartFigureLines();
// A figure of a process's status in MB ("VmRSS" its resident memory now, "VmHWM" its
// peak); pid 0 is this process. -1 when the process is gone.
double StatusMegabytes(const std::string& field, pid_t pid = 0);
// Processor seconds (user and system) a running process has used so far; -1 when gone.
double ProcessorSeconds(pid_t pid);

}  // namespace bench
