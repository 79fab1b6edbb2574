#pragma once
// The host's one HTTP client: a blocking request over libcurl that any thread
// may make. Every failure comes back in the result with a readable text; no
// exception leaves these functions. https peers are verified against the
// system's certificate authorities (plus one extra file, for tests). The
// trace gets the method, scheme, host, port and path of each request and its
// outcome, never a query, header, body or user name, since those carry
// tokens and passwords.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host_sdk {

enum class HttpError {
  None,        // a complete reply arrived, whatever its status
  BadRequest,  // not an http or https address, or a method or header that cannot be sent
  Connect,     // no connection: name not found, refused, unreachable
  Tls,         // the secure connection failed, e.g. the peer's certificate is not trusted
  TimedOut,    // no connection or no complete reply within the time given
  Cancelled,   // the cancel flag was set
  Redirect,    // too many redirections, one to an address that is not http or https, or from https to http
  Protocol,    // the peer broke HTTP: no status line, a header too long, a reply or encoding that cannot be read
  Status,      // a download got a status other than 2xx; nothing was saved
  TooLarge,    // the body, as unpacked, passed maxBodyBytes
  File,        // the download's file could not be written or put in place
  Transfer,    // the connection broke off or the reply could not be read
};

// How long a transfer may go without progress. Only body bytes count as
// progress (sent, or received after the final status line): a peer that
// answers with interim replies or headers alone is not alive. A transfer
// that moves nothing for idle, or fewer than minBytesPerSecond on average
// over any rateWindow, ends (TimedOut). Zero turns a limit off.
struct HttpPace {
  std::chrono::milliseconds idle{15000};
  std::uint64_t minBytesPerSecond = 100;
  std::chrono::milliseconds rateWindow{60000};
};

// What requests made afterwards start with (tests shorten the limits).
HttpPace DefaultHttpPace();
void SetDefaultHttpPace(const HttpPace& pace);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent as given; Content-Type of a POST defaults to form data.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Zero means no limit for each of these. A transfer that moves no body
  // byte for idleTimeout, or too few for the rate floor (see HttpPace), ends
  // (TimedOut), however long it has run: a slow but steady download goes on.
  // Unset, totalTimeout bounds a reply read into memory (HttpFetch: small API
  // replies) by kHttpFetchTotalTimeout and leaves a download (HttpDownload)
  // without a total bound.
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds idleTimeout = DefaultHttpPace().idle;
  std::uint64_t minBytesPerSecond = DefaultHttpPace().minBytesPerSecond;
  std::chrono::milliseconds rateWindow = DefaultHttpPace().rateWindow;
  std::optional<std::chrono::milliseconds> totalTimeout;
  // Another thread may set it; the transfer stops within one poll step
  // (kHttpPollStep) and the result says Cancelled.
  const std::atomic<bool>* cancel = nullptr;
  // Called on the calling thread at least once per poll step while the
  // transfer runs, with the body bytes received so far and the size the peer
  // announced (0 when unknown). A GUI thread may pump its messages here.
  std::function<void(std::uint64_t received, std::uint64_t expected)> progress;
  // 0: a redirection is an error (Redirect), e.g. for a request that carries a password.
  int maxRedirects = 5;
  // Counted as the body is unpacked from a transfer or content encoding.
  // Unset, a reply read into memory (HttpFetch) is bounded by
  // kHttpFetchMaxBodyBytes and a download (HttpDownload) by
  // kHttpDownloadMaxBodyBytes.
  std::optional<std::uint64_t> maxBodyBytes;
  // HttpDownload only: a body of another length is not kept (Transfer), when
  // set; and with keepExisting a file already at the target is never
  // replaced (File), so a download cannot clobber what someone else put there.
  std::uint64_t expectedBytes = 0;
  bool keepExisting = false;
};

inline constexpr std::chrono::milliseconds kHttpPollStep{50};
inline constexpr std::chrono::milliseconds kHttpFetchTotalTimeout{120000};
// The services' answers are lists and short texts; the largest, a list of
// items with their preview addresses, is well under a megabyte. Sixteen
// leaves room for lists a hundred times as long while a packed reply that
// unpacks without end stops there.
inline constexpr std::uint64_t kHttpFetchMaxBodyBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kHttpDownloadMaxBodyBytes = std::uint64_t{256} << 20;
// All header lines of the replies to one request (interim ones included).
inline constexpr std::uint64_t kHttpMaxHeaderBytes = std::uint64_t{128} << 10;

struct HttpResult {
  HttpError error = HttpError::None;
  long status = 0;        // the final reply's status; 0 when none arrived
  std::string body;       // the reply body (HttpFetch only)
  std::string errorText;  // empty when error is None
  bool Ok() const { return error == HttpError::None && status >= 200 && status < 300; }
};

// Makes the request and returns the status and body of the reply.
HttpResult HttpFetch(const HttpRequest& request);

// Makes the request and streams a 2xx body into target: the bytes go to a
// new temporary file in target's folder, which is renamed over target when
// the transfer is complete and deleted otherwise (any error, another status,
// cancel). The folder must exist.
HttpResult HttpDownload(const HttpRequest& request, const std::filesystem::path& target);

// A PEM file of certificate authorities trusted besides the system's (test
// peers); an empty path removes it. Applies to requests started afterwards.
void SetHttpExtraCaFile(const std::filesystem::path& file);

// The address as the trace shows it: scheme, host, port and path only.
std::string RedactedAddress(const std::string& url);

}  // namespace host_sdk
