#pragma once
// Peers on 127.0.0.1 that fail at the socket, below any protocol: a port
// where connections are refused, a listener that closes every connection
// without a word, one that takes connections and never answers, one that
// answers at a pace of its own with bytes the test chooses, and a UDP port
// that only notes whether anything arrived.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host_sdk::test {

namespace socket_detail {

// A socket (TCP unless told) bound to an ephemeral port of 127.0.0.1, listening when backlog > 0.
inline int BoundSocket(int backlog, int& port, int type = SOCK_STREAM) {
  const int s = ::socket(AF_INET, type, 0);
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

// A UDP port that answers nothing; the kernel keeps every datagram that
// arrives, so Reached() says whether anyone sent one, with no thread of its own.
class DatagramPeer {
 public:
  DatagramPeer() : socket_(socket_detail::BoundSocket(0, port_, SOCK_DGRAM)) {}
  ~DatagramPeer() { ::close(socket_); }
  DatagramPeer(const DatagramPeer&) = delete;
  DatagramPeer& operator=(const DatagramPeer&) = delete;

  std::string HostPort() const { return socket_detail::HostPortOf(port_); }
  bool Reached() const {
    pollfd p{socket_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int port_ = 0;
  int socket_ = -1;
};

// Reads each request's head, sends `first`, then `repeated` once every `pace`
// up to `times` times (or until the client goes or the peer is destroyed),
// then closes. A peer that answers "100 Continue" without end, or trickles a
// body a byte at a time, holds a client that takes any byte for life.
class PacedPeer {
 public:
  PacedPeer(std::string first, std::string repeated, std::chrono::milliseconds pace, int times)
      : first_(std::move(first)),
        repeated_(std::move(repeated)),
        pace_(pace),
        times_(times),
        socket_(socket_detail::BoundSocket(8, port_)) {
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(socket_, nullptr, nullptr);
        if (client < 0) return;  // shut down
        {
          std::lock_guard lock(mutex_);
          clients_.push_back(client);
          if (stopping_) return;
        }
        Serve(client);
        ::shutdown(client, SHUT_RDWR);
      }
    });
  }
  ~PacedPeer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      for (int client : clients_) ::shutdown(client, SHUT_RDWR);  // ends a read that waits
    }
    wake_.notify_all();
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    for (int client : clients_) ::close(client);
    ::close(socket_);
  }
  PacedPeer(const PacedPeer&) = delete;
  PacedPeer& operator=(const PacedPeer&) = delete;

  std::string Origin() const { return "http://" + socket_detail::HostPortOf(port_); }
  // How often `repeated` went out, over all connections.
  int Sent() const { return sent_; }

 private:
  static bool SendAll(int client, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  void Serve(int client) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    if (!SendAll(client, first_)) return;
    for (int i = 0; i < times_; ++i) {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, pace_, [this] { return stopping_; })) return;
      lock.unlock();
      if (!SendAll(client, repeated_)) return;
      ++sent_;
    }
  }

  std::string first_, repeated_;
  std::chrono::milliseconds pace_;
  int times_;
  int port_ = 0;
  int socket_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<int> clients_;
  std::atomic<int> sent_{0};
};

}  // namespace host_sdk::test
