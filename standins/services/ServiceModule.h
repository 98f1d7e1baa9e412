// The stand-in web services are one server process made of modules, one per service.
// Each module registers its endpoints on the shared server and keeps its own state;
// the control endpoints under /__control/ switch modes and read recordings in tests.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace services {

// One recorded request, as tests read it back.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::string body;
  std::multimap<std::string, std::string> params;  // query and form fields, decoded
};

// State every module shares: test switches ("mode" values by name) and the recording.
class ServerState {
 public:
  void SetMode(const std::string& name, const std::string& value);
  std::string Mode(const std::string& name, const std::string& fallback = "") const;
  void Record(const httplib::Request& request);
  std::vector<RecordedRequest> Recorded() const;
  void ClearRecorded();
  // Tallies a module keeps for tests, such as the bytes it sent of a reply.
  void AddToTally(const std::string& name, long long amount);
  long long Tally(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> modes_;
  std::map<std::string, long long> tallies_;
  std::vector<RecordedRequest> recorded_;
};

// Options every module may read; the module's own options come through modes.
struct ServerOptions {
  std::string dataDir;  // fixtures and packages served by the update and download modules
};

using ModuleRegistrar = void (*)(httplib::Server& server, ServerState& state, const ServerOptions& options);

}  // namespace services
