// The modules of the stand-in server, one per service; main.cpp registers each of them.
#pragma once

#include "ServiceModule.h"

namespace services {

void RegisterControl(httplib::Server& server, ServerState& state, const ServerOptions& options);
void RegisterOcr(httplib::Server& server, ServerState& state, const ServerOptions& options);
void RegisterHelmService(httplib::Server& server, ServerState& state, const ServerOptions& options);
void RegisterUpdate(httplib::Server& server, ServerState& state, const ServerOptions& options);

}  // namespace services
