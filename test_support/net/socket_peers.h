#pragma once
// Peers on 127.0.0.1 that fail at the socket, below any protocol: a port
// where connections are refused, a listener that closes every connection
// without a word, and one that takes connections and never answers.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace host_sdk::test {

namespace socket_detail {

// A TCP socket bound to an ephemeral port of 127.0.0.1, listening when backlog > 0.
inline int BoundSocket(int backlog, int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      (backlog > 0 && ::listen(s, backlog) != 0) ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (s >= 0) ::close(s);
    throw std::runtime_error("socket peer: no port on 127.0.0.1");
  }
  port = ntohs(address.sin_port);
  return s;
}

inline std::string HostPortOf(int port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace socket_detail

// "127.0.0.1:<port>" of a port that was free a moment ago: connections to it are refused.
inline std::string RefusedHostPort() {
  int port = 0;
  ::close(socket_detail::BoundSocket(0, port));
  return socket_detail::HostPortOf(port);
}

// A listener that takes each connection and closes it at once, so a client
// that got through fails instead of waiting for an answer; it counts them.
class ClosingPeer {
 public:
  ClosingPeer() : socket_(socket_detail::BoundSocket(8, port_)) {
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(socket_, nullptr, nullptr);
        if (client < 0) return;  // shut down
        ++accepted_;
        ::close(client);
      }
    });
  }
  ~ClosingPeer() {
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    ::close(socket_);
  }
  ClosingPeer(const ClosingPeer&) = delete;
  ClosingPeer& operator=(const ClosingPeer&) = delete;

  int Port() const { return port_; }
  std::string Origin() const { return "http://" + socket_detail::HostPortOf(port_); }
  int Accepted() const { return accepted_; }
  // A connect returns only once the peer's kernel has queued it, so what the
  // client did before this call is counted or still waiting in the queue.
  bool Reached() const {
    pollfd p{socket_, POLLIN, 0};
    return accepted_ > 0 || ::poll(&p, 1, 0) > 0;
  }

 private:
  int port_ = 0;
  int socket_ = -1;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// A listener whose connections wait in the kernel's backlog: nothing is ever answered.
class SilentPeer {
 public:
  SilentPeer() : socket_(socket_detail::BoundSocket(64, port_)) {}
  ~SilentPeer() { ::close(socket_); }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;

  std::string HostPort() const { return socket_detail::HostPortOf(port_); }

 private:
  int port_ = 0;
  int socket_ = -1;
};

}  // namespace host_sdk::test
