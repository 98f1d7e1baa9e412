// zrocr-services: the stand-in for the maker's web services, on loopback only.
//   zrocr-services [--port N] [--tls-cert FILE --tls-key FILE] [--data-dir DIR]
// Port 0 takes a free port. The first line on standard output is "listening on PORT",
// so a test that started the process knows where to send its requests.
#include "Modules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr services::ModuleRegistrar kModules[] = {
    services::RegisterControl,
    services::RegisterOcr,
    services::RegisterHelmService,
    services::RegisterUpdate,
};

}  // namespace

int main(int argc, char** argv) {
  int port = 18480;
  std::string certificate, key;
  services::ServerOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    if (name == "--port") port = std::atoi(argv[i + 1]);
    else if (name == "--tls-cert") certificate = argv[i + 1];
    else if (name == "--tls-key") key = argv[i + 1];
    else if (name == "--data-dir") options.dataDir = argv[i + 1];
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }

  std::unique_ptr<httplib::Server> server;
  if (!certificate.empty()) server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
  else server = std::make_unique<httplib::Server>();
  if (!server->is_valid()) {
    std::fprintf(stderr, "cannot set up the server (certificate or key unreadable)\n");
    return 1;
  }

  // Each reply goes out as soon as it is written, as web servers send it: with Nagle's
  // rule a short reply (a size request's headers, a small JSON answer) waited for the
  // client's delayed acknowledgement, 40 ms per request on loopback.
  server->set_tcp_nodelay(true);
  services::ServerState state;
  for (auto registrar : kModules) registrar(*server, state, options);

  int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on %d\n", bound);
  std::fflush(stdout);
  return server->listen_after_bind() ? 0 : 1;
}
