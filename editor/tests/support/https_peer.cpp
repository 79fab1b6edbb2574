/*
 * Runs a small HTTPS server on loopback for tests. TestCertificates::Get writes, once per program,
 * a temporary folder holding two authorities and a server identity for 127.0.0.1. HttpsPeer
 * listens on a port the system picks, and Loop on its own thread accepts one connection at a time.
 * Handle reads the request headers, counts the path and looks up its response under FLock, then
 * writes it. Silent and cut replies hold the connection until the client hangs up, and FHangups
 * counts those. Waiting methods block on FAsked. The wake pipe lets the destructor break every
 * blocking poll in Loop and Pump.
 */
#include "https_peer.h"

#include "test_support/net/test_authority.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace qv::test {
namespace {

// Held in a function-local static in Get, so the folder is made on first use and removed at
// program exit.
struct CertificateFolder {
  TestCertificates certs;
  CertificateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-certs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    certs.folder = pattern;
    const auto f = certs.folder;
    const host_sdk::test::TestAuthority authority("Quorvel Test Authority");
    const host_sdk::test::TestAuthority other("Other Test Authority");
    authority.WritePem(f / "ca.pem");
    other.WritePem(f / "other.pem");
    // IP only, so the name "localhost" does not match.
    host_sdk::test::TestAuthority::WriteIdentity(authority.Issue("IP:127.0.0.1"), f / "server.pem", f / "server.key");
    certs.caFile = f / "ca.pem";
    certs.otherCaFile = f / "other.pem";
    certs.certFile = f / "server.pem";
    certs.keyFile = f / "server.key";
  }
  ~CertificateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(certs.folder, ec);
  }
};

// Waits until the socket is ready for what OpenSSL asked, or the peer stops.
bool Pump(SSL* ssl, int fd, int ret, int wake) {
  // Returns true when the socket is ready for the retry OpenSSL wants. Any other SSL error, a
  // failed poll, or a readable wake pipe returns false.
  short events = 0;
  switch (SSL_get_error(ssl, ret)) {
    case SSL_ERROR_WANT_READ:
      events = POLLIN;
      break;
    case SSL_ERROR_WANT_WRITE:
      events = POLLOUT;
      break;
    default:
      return false;
  }
  pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  for (;;) {
    // Waits with no timeout; only the wake pipe ends a wait on a client that stays silent.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // When both descriptors are ready, the wake pipe wins and the caller gives up.
    return fds[1].revents == 0;
  }
}

}  // namespace

const TestCertificates& TestCertificates::Get() {
  // A function-local static is initialised once, even when several threads call first.
  static CertificateFolder folder;
  return folder.certs;
}

HttpsPeer::HttpsPeer(const TestCertificates& certs) {
  // OpenSSL writes to the socket with write(): a client that hung up must
  // give an error here, not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_file(ctx, certs.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certs.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    // The context is freed here because a throwing constructor never runs the destructor.
    if (ctx) SSL_CTX_free(ctx);
    throw std::runtime_error("cannot load the test certificate");
  }
  FContext = ctx;
  if (::pipe2(FWake, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a port; getsockname below reads the choice back into addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(FListen, 8) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  FPort = ntohs(addr.sin_port);
  // The thread starts last, so Loop only ever sees a bound, listening socket.
  FThread = std::thread([this] { Loop(); });
}

HttpsPeer::~HttpsPeer() {
  // FStop is set before the wake byte is written, so the code woken by it sees the flag.
  FStop = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(FWake[1], &byte, 1);
  // The thread is joined before the descriptors close, so it never polls a closed descriptor.
  if (FThread.joinable()) FThread.join();
  ::close(FListen);
  ::close(FWake[0]);
  ::close(FWake[1]);
  SSL_CTX_free(static_cast<SSL_CTX*>(FContext));
}

void HttpsPeer::Serve(const std::string& path, PeerResponse response) {
  std::lock_guard<std::mutex> lock(FLock);
  // Replaces any earlier response for the path. The lock lets this run while the thread is
  // serving.
  FRoutes[path] = std::move(response);
}

std::string HttpsPeer::Url(const std::string& path, const std::string& host) const {
  // The host can be "localhost", which the certificate does not cover.
  return "https://" + host + ":" + std::to_string(FPort) + path;
}

int HttpsPeer::Requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(FLock);
  const auto it = FCounts.find(path);
  return it == FCounts.end() ? 0 : it->second;
}

void HttpsPeer::WaitForRequests(const std::string& path, int count) const {
  std::unique_lock<std::mutex> lock(FLock);
  // The predicate copes with spurious wakeups. There is no timeout, so this blocks for good if the
  // count is never reached.
  FAsked.wait(lock, [&] {
    const auto it = FCounts.find(path);
    return it != FCounts.end() && it->second >= count;
  });
}

bool HttpsPeer::WaitForHangups(const std::string& path, int count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(FLock);
  return FAsked.wait_for(lock, limit, [&] {
    const auto it = FHangups.find(path);
    return it != FHangups.end() && it->second >= count;
  });
}

void HttpsPeer::Loop() {
  while (!FStop) {
    pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake byte is never read, so the pipe stays readable and every later poll also returns at
    // once.
    if (fds[1].revents != 0) return;
    // A non-blocking socket makes SSL calls return WANT_READ or WANT_WRITE, so Pump does the
    // waiting and can be woken.
    const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    Handle(fd);
    ::close(fd);
  }
}

void HttpsPeer::Handle(int fd) {
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(static_cast<SSL_CTX*>(FContext)), &SSL_free);
  SSL_set_fd(ssl.get(), fd);
  int r;
  while ((r = SSL_accept(ssl.get())) <= 0) {
    // A client that refuses our certificate ends here.
    if (!Pump(ssl.get(), fd, r, FWake[0])) return;
  }

  std::string request;
  char buffer[4096];
  // Reads only up to the blank line that ends the headers; any body is not read.
  while (request.find("\r\n\r\n") == std::string::npos) {
    r = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (r > 0) {
      request.append(buffer, static_cast<std::size_t>(r));
    } else if (!Pump(ssl.get(), fd, r, FWake[0])) {
      return;
    }
  }
  // For "GET /v.json HTTP/1.1", start is 3 and end is 11, so the path is substr(4, 7), which is
  // "/v.json". A line with fewer than two spaces gives an empty path, which is still counted.
  const std::size_t start = request.find(' ');
  const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  const std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);

  PeerResponse response;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Counted before routing, so paths that get a 404 are counted too.
    ++FCounts[path];
    const auto it = FRoutes.find(path);
    if (it != FRoutes.end()) {
      response = it->second;
    } else {
      response.status = 404;
      response.reason = "Not Found";
    }
  }
  FAsked.notify_all();

  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& [k, v] : response.headers) out += k + ": " + v + "\r\n";
  // Content-Length always gives the full body size, so after a cut the client waits for bytes that
  // never come.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += response.cutAfter > 0 ? response.body.substr(0, response.cutAfter) : response.body;
  // A stall sends nothing at all, not even the status line.
  if (response.stall) out.clear();
  std::size_t sent = 0;
  while (sent < out.size()) {
    // Each SSL_write is given at most 16384 bytes.
    const int chunk = static_cast<int>(std::min<std::size_t>(out.size() - sent, 16384));
    r = SSL_write(ssl.get(), out.data() + sent, chunk);
    if (r > 0) {
      sent += static_cast<std::size_t>(r);
    } else if (!Pump(ssl.get(), fd, r, FWake[0])) {
      return;
    }
  }
  if (response.stall || response.cutAfter > 0) {
    // Hold the connection open, silent, until the client hangs up.
    for (;;) {
      // Discards anything the client sends until reading fails for good, either because the client
      // hung up or because the wake pipe fired.
      r = SSL_read(ssl.get(), buffer, sizeof buffer);
      if (r <= 0 && !Pump(ssl.get(), fd, r, FWake[0])) break;
    }
    // Hangups caused by shutting down are not counted.
    if (!FStop) {
      {
        std::lock_guard<std::mutex> lock(FLock);
        ++FHangups[path];
      }
      FAsked.notify_all();
    }
    return;
  }
  // The TLS close notice is sent only after a complete response.
  SSL_shutdown(ssl.get());
}

}  // namespace qv::test
