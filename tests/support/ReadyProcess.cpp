#include "ReadyProcess.h"

namespace test_support {

// A program that never says it is ready fails its test well before this.
ReadyProcess::ReadyProcess(const std::vector<std::string>& argv)
    : program_(argv, {.lineWait = std::chrono::seconds(240), .lineOnStandardOutput = true, .errorsToTest = true}) {}

}  // namespace test_support
