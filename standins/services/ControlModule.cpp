// Test control: switches modes and reads back what the other modules recorded.
// GET /__control/mode?name=N&value=V sets a mode; POST /__control/mode?name=N sets it
// to the request body, for values too long for a URL; GET /__control/records answers
// the recorded requests as JSON lines; GET /__control/clear empties the recording;
// GET /__control/tally?name=N answers a module's tally N as a decimal number.
#include "Modules.h"

#include <json/json.h>

namespace services {

void RegisterControl(httplib::Server& server, ServerState& state, const ServerOptions&) {
  server.Get("/__control/mode", [&state](const httplib::Request& request, httplib::Response& response) {
    if (!request.has_param("name")) {
      response.status = 400;
      return;
    }
    state.SetMode(request.get_param_value("name"), request.get_param_value("value"));
    response.set_content("ok", "text/plain");
  });
  server.Post("/__control/mode", [&state](const httplib::Request& request, httplib::Response& response) {
    if (!request.has_param("name")) {
      response.status = 400;
      return;
    }
    state.SetMode(request.get_param_value("name"), request.body);
    response.set_content("ok", "text/plain");
  });
  server.Get("/__control/records", [&state](const httplib::Request&, httplib::Response& response) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::string lines;
    for (const auto& record : state.Recorded()) {
      Json::Value line;
      line["method"] = record.method;
      line["path"] = record.path;
      line["body"] = record.body;
      for (const auto& [key, value] : record.params) line["params"][key] = value;
      lines += Json::writeString(writer, line) + "\n";
    }
    response.set_content(lines, "application/x-ndjson");
  });
  server.Get("/__control/tally", [&state](const httplib::Request& request, httplib::Response& response) {
    response.set_content(std::to_string(state.Tally(request.get_param_value("name"))), "text/plain");
  });
  server.Get("/__control/clear", [&state](const httplib::Request&, httplib::Response& response) {
    state.ClearRecorded();
    response.set_content("ok", "text/plain");
  });
}

}  // namespace services
