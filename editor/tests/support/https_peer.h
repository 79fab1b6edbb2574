#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

// A test authority and a server certificate for 127.0.0.1 (IP only, so the
// name "localhost" does not match), issued once per test program by the
// network tests' test authority; plus a second authority that signed nothing here.
struct TestCertificates {
  std::filesystem::path folder;
  std::filesystem::path caFile;
  std::filesystem::path otherCaFile;
  std::filesystem::path certFile;
  std::filesystem::path keyFile;

  static const TestCertificates& Get();
};

struct PeerResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Read the request and then say nothing until the client gives up.
  bool stall = false;
  // With a length, send only that much of the body, then fall silent.
  std::size_t cutAfter = 0;

  static PeerResponse Ok(std::string body) {
    PeerResponse r;
    r.body = std::move(body);
    return r;
  }
  static PeerResponse Status(int status, std::string reason, std::string body = {},
                             std::vector<std::pair<std::string, std::string>> headers = {}) {
    PeerResponse r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
  }
  static PeerResponse Cut(std::string body, std::size_t after) {
    PeerResponse r = Ok(std::move(body));
    r.cutAfter = after;
    return r;
  }
  static PeerResponse Silent() {
    PeerResponse r;
    r.stall = true;
    return r;
  }
};

// An HTTPS server on 127.0.0.1 at a port of the system's choosing, serving
// fixed responses by path, one connection at a time, on its own thread.
class HttpsPeer {
 public:
  explicit HttpsPeer(const TestCertificates& certs = TestCertificates::Get());
  ~HttpsPeer();
  HttpsPeer(const HttpsPeer&) = delete;
  HttpsPeer& operator=(const HttpsPeer&) = delete;

  void Serve(const std::string& path, PeerResponse response);
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
  // How often a path was asked for.
  int Requests(const std::string& path) const;
  // Blocks until a path has been asked for `count` times.
  void WaitForRequests(const std::string& path, int count) const;
  // Waits up to `limit` for the client to hang up `count` times on a path
  // held open (a silent or cut reply); false when it did not.
  bool WaitForHangups(const std::string& path, int count, std::chrono::milliseconds limit) const;

 private:
  void Loop();
  void Handle(int fd);

  void* FContext = nullptr;  // SSL_CTX
  int FListen = -1;
  int FWake[2] = {-1, -1};
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  std::map<std::string, PeerResponse> FRoutes;
  std::map<std::string, int> FCounts;
  std::map<std::string, int> FHangups;
  mutable std::condition_variable FAsked;
  std::thread FThread;
};

}  // namespace qv::test
