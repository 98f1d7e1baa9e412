/*
 * Passes each reply problem to log4cplus as a warning on the root logger.
 */
#include "ServiceLog.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace scribon {

void LogReplyProblem(const std::string& line) {
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "OCR reply: " << line);
}

}  // namespace scribon
