/*
 * Keeps the modes, tallies and request recording that handlers and tests share across threads. One
 * mutex guards the three containers, and each method takes it for itself. It isn't recursive, so
 * no method may call another while holding it. Reads hand out copies, which stay valid after the
 * lock is released.
 */
#include "ServiceModule.h"

namespace services {

void ServerState::SetMode(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  modes_[name] = value;
}

std::string ServerState::Mode(const std::string& name, const std::string& fallback) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = modes_.find(name);
  return found == modes_.end() ? fallback : found->second;
}

void ServerState::Record(const httplib::Request& request) {
  RecordedRequest record{request.method, request.path, request.body, {}};
  // The record is built before the lock is taken, so copying a large body doesn't hold up other
  // threads.
  for (const auto& [key, value] : request.params) record.params.emplace(key, value);
  std::lock_guard<std::mutex> lock(mutex_);
  recorded_.push_back(std::move(record));
}

std::vector<RecordedRequest> ServerState::Recorded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recorded_;
}

void ServerState::ClearRecorded() {
  std::lock_guard<std::mutex> lock(mutex_);
  recorded_.clear();
}

void ServerState::AddToTally(const std::string& name, long long amount) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A tally's first use creates it at zero.
  tallies_[name] += amount;
}

long long ServerState::Tally(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = tallies_.find(name);
  return found == tallies_.end() ? 0 : found->second;
}

}  // namespace services
