// What scribon finds wrong with the service's replies goes into the host program's log
// (its root logger), so that a failure told in a few words can be looked into.
#pragma once

#include <string>

namespace scribon {

void LogReplyProblem(const std::string& line);

}  // namespace scribon
