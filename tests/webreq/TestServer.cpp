/*
 * Runs a cpp-httplib server on a background thread, bound to a loopback port the system picks,
 * with openssl commands making the certificates its HTTPS form needs. Routes go in first; Start()
 * then binds, launches the listening thread and returns once the server runs, and only from then
 * on does Url() give a usable address. The destructor raises the stop flag before it stops the
 * server, so handlers held in WaitForStop() return and the join can finish. A separate class
 * reserves a port that refuses connections.
 */
#include "TestServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

TestCertificates TestCertificates::Create(const std::string& folder) {
  TestCertificates files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
  // -nodes leaves the keys unencrypted, so no command stops to ask for a passphrase.
  const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // Clients connect by address, so the certificate must list the IP itself. The temporary stream
  // closes at the semicolon, so the file is complete before the signing step reads it.
  std::ofstream(folder + "/server.ext") << "subjectAltName=IP:127.0.0.1\n";
  Run("openssl req -x509 " + key + " -days 2 -subj /CN=webreq-test-ca -keyout " + folder + "/ca.key -out " +
      files.ca_file);
  Run("openssl req " + key + " -subj /CN=127.0.0.1 -keyout " + files.server_key + " -out " + folder + "/server.csr");
  Run("openssl x509 -req -days 2 -in " + folder + "/server.csr -CA " + files.ca_file + " -CAkey " + folder +
      "/ca.key -CAcreateserial -extfile " + folder + "/server.ext -out " + files.server_cert);
  return files;
}

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}

TestServer::TestServer(const TestCertificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.server_cert.c_str(),
                                                   certificates.server_key.c_str())),
      scheme_("https") {}

void TestServer::Start() {
  // Pooled client connections would otherwise hold the server's threads
  // until their keep-alive time runs out.
  server_->set_keep_alive_max_count(1);
  // Bound on the caller's thread, so the port is known before anything listens.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
  stopping_ = true;
  // A server that was never started has no thread to stop or join.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

void TestServer::ServeText(const std::string& path, const std::string& text) {
  // The handler outlives this call, so it holds its own copy of the text.
  server_->Get(path, [text](const httplib::Request&, httplib::Response& response) {
    response.set_content(text, "text/plain");
  });
}

std::string TestServer::Url(const std::string& path, const std::string& host) const {
  return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
}

void TestServer::WaitForStop(std::chrono::milliseconds limit) const {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!stopping_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

RefusingPort::RefusingPort() {
  // Bound but never listening: connections to it are refused, and no other
  // program can take the port meanwhile.
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the system choose; getsockname then writes the chosen port
  // back.
  if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot reserve a port");
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { close(socket_); }
