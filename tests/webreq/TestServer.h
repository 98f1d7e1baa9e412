// A real loopback HTTP or HTTPS server inside the test process, on a free
// port, and a certificate authority made for one test.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Files of a test certificate authority and of a server certificate it
// signed for 127.0.0.1 (no host name).
struct TestCertificates {
  static TestCertificates Create(const std::string& folder);
  std::string ca_file;
  std::string server_cert;
  std::string server_key;
};

class TestServer {
 public:
  TestServer();
  TestServer(const TestCertificates& certificates);
  ~TestServer();

  // Register the routes, then start.
  httplib::Server& routes() { return *server_; }
  // A GET route that answers 200 with the text.
  void ServeText(const std::string& path, const std::string& text);
  void Start();
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
  // For handlers that hold their answer back: returns when the server is
  // being stopped or the time has passed.
  void WaitForStop(std::chrono::milliseconds limit) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

// A loopback port on which nothing listens while the object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};
