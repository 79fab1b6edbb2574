#pragma once
// An HTTP or HTTPS peer in this process on 127.0.0.1 with an ephemeral port,
// for the network tests. Routes answer from handlers; every request that
// arrives is recorded (method, path, query parameters, headers, body) before
// it is answered. A reply can be held, before anything is sent or after part
// of its body, until the test releases it; holds are bounded (kWaitLimit) so
// a failing test ends instead of hanging, and the test waits on latches
// (WaitForRequests, WaitUntilHeld), never on sleeps.

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support/net/test_authority.h"

namespace host_sdk::test {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) < std::tolower(y);
    });
  }
};

struct ReceivedRequest {
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // path and query exactly as sent
  std::multimap<std::string, std::string> params;  // decoded query parameters
  // As the server library hands them over: it decodes %XX in values and
  // leaves out headers with an empty value.
  std::multimap<std::string, std::string, CaseLess> headers;
  std::string body;

  // The first value, or empty.
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string Param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  }
};

struct PeerReply {
  enum class Hold {
    None,
    BeforeReply,  // nothing is sent until the release
    AfterPart,    // headers and partBytes of the body go first
  };

  PeerReply() = default;
  PeerReply(int status, std::string body, std::string contentType = "text/plain",
            std::vector<std::pair<std::string, std::string>> headers = {})
      : status(status), body(std::move(body)), contentType(std::move(contentType)), headers(std::move(headers)) {}

  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  Hold hold = Hold::None;
  std::size_t partBytes = 0;
  // Announces the whole body but sends only this many bytes, then closes.
  std::optional<std::size_t> dropAfter;
  // A slow peer: the body goes out trickleBytes at a time, trickleStep apart.
  std::size_t trickleBytes = 0;
  std::chrono::milliseconds trickleStep{0};
};

using PeerHandler = std::function<PeerReply(const ReceivedRequest&)>;

// A value a route reads on the peer's threads while the test changes it
// between requests. The request and its reply order the two, but through a
// socket, which the thread checker does not see as ordering.
template <class T>
class PeerShared {
 public:
  PeerShared(T value = T()) : value_(std::move(value)) {}
  // Taken once more so that the value goes after the last route that read it.
  ~PeerShared() { std::lock_guard lock(mutex_); }
  PeerShared(const PeerShared&) = delete;
  PeerShared& operator=(const PeerShared&) = delete;
  PeerShared& operator=(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    return *this;
  }
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

class LoopbackPeer {
 public:
  static constexpr std::chrono::seconds kWaitLimit{30};

  LoopbackPeer() : server_(std::make_unique<httplib::Server>()) { Start("http"); }
  explicit LoopbackPeer(const ServerIdentity& tls)
      : server_(std::make_unique<httplib::SSLServer>(tls.cert.get(), tls.key.get())) {
    Start("https");
  }

  ~LoopbackPeer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // The first route whose method and path match answers; a path ending in
  // '*' matches by prefix. Anything else gets 404.
  void Route(std::string method, std::string path, PeerHandler handler) {
    std::lock_guard lock(mutex_);
    routes_.push_back({std::move(method), std::move(path), std::move(handler)});
  }
  void Route(std::string method, std::string path, PeerReply reply) {
    Route(std::move(method), std::move(path), [reply](const ReceivedRequest&) { return reply; });
  }

  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Origin() const { return scheme_ + "://" + HostPort(); }
  std::string Url(const std::string& target) const { return Origin() + target; }

  std::vector<ReceivedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  // True once count requests have arrived.
  bool WaitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return requests_.size() >= count; });
  }
  // True once count replies have reached their hold.
  bool WaitUntilHeld(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return held_ >= count; });
  }
  // Lets held replies go on; later holds pass at once.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  struct RouteEntry {
    std::string method;
    std::string path;
    PeerHandler handler;
  };

  void Start(std::string scheme) {
    scheme_ = std::move(scheme);
    // A reply written to a client that went away must not end the test.
    signal(SIGPIPE, SIG_IGN);
    if (!server_->is_valid()) throw std::runtime_error("loopback peer: server could not be set up");
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
    server_->Get(".*", dispatch);
    server_->Post(".*", dispatch);
    server_->Put(".*", dispatch);
    server_->Patch(".*", dispatch);
    server_->Delete(".*", dispatch);
    server_->Options(".*", dispatch);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback peer: no port on 127.0.0.1");
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      listenEnded_ = true;
    });
    // The socket already listens; waiting for the accept loop is what makes
    // stop() in the destructor reliable.
    while (!server_->is_running() && !listenEnded_) std::this_thread::yield();
  }

  void Dispatch(const httplib::Request& req, httplib::Response& res) {
    ReceivedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.params = QueryParams(req.target);
    r.headers.insert(req.headers.begin(), req.headers.end());
    r.body = req.body;
    PeerHandler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
      for (const auto& route : routes_) {
        const bool prefix = !route.path.empty() && route.path.back() == '*';
        const bool match = prefix ? r.path.compare(0, route.path.size() - 1, route.path, 0, route.path.size() - 1) == 0
                                  : r.path == route.path;
        if (route.method == r.method && match) {
          handler = route.handler;
          break;
        }
      }
      changed_.notify_all();
    }
    PeerReply reply;
    if (handler) {
      reply = handler(r);
    } else {
      reply.status = 404;
      reply.body = "no route";
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.hold == PeerReply::Hold::BeforeReply) Hold();
    if (reply.hold != PeerReply::Hold::AfterPart && !reply.dropAfter && reply.trickleBytes == 0) {
      res.set_content(reply.body, reply.contentType);
      return;
    }
    auto state = std::make_shared<PeerReply>(std::move(reply));
    auto heldOnce = std::make_shared<bool>(false);
    res.set_content_provider(
        state->body.size(), state->contentType,
        [this, state, heldOnce](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          const std::size_t end = std::min(state->body.size(), state->dropAfter.value_or(state->body.size()));
          const bool parted = state->hold == PeerReply::Hold::AfterPart;
          const std::size_t part = std::min(state->partBytes, end);
          if (parted && offset == part && !*heldOnce) {
            *heldOnce = true;
            Hold();
          }
          if (offset >= end) return false;  // the rest is never sent
          std::size_t stop = parted && offset < part ? part : end;
          if (state->trickleBytes > 0) {
            stop = std::min(stop, offset + state->trickleBytes);
            if (offset > 0) {
              std::unique_lock lock(mutex_);
              if (changed_.wait_for(lock, state->trickleStep, [&] { return stopping_; })) return false;
            }
          }
          sink.write(state->body.data() + offset, stop - offset);
          return true;
        });
  }

  // From the target itself: the server library would mix form fields of a
  // body in with them.
  static std::multimap<std::string, std::string> QueryParams(const std::string& target) {
    std::multimap<std::string, std::string> params;
    const std::size_t q = target.find('?');
    if (q == std::string::npos) return params;
    const std::string query = target.substr(q + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
      std::size_t end = query.find('&', start);
      if (end == std::string::npos) end = query.size();
      const std::string pair = query.substr(start, end - start);
      if (!pair.empty()) {
        const std::size_t eq = pair.find('=');
        params.emplace(Decode(pair.substr(0, eq)), eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
      }
      start = end + 1;
    }
    return params;
  }

  static std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  void Hold() {
    std::unique_lock lock(mutex_);
    ++held_;
    changed_.notify_all();
    changed_.wait_for(lock, kWaitLimit, [&] { return released_; });
  }

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RouteEntry> routes_;
  std::vector<ReceivedRequest> requests_;
  std::size_t held_ = 0;
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace host_sdk::test
