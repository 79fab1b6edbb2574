#pragma once

// The GUI-free half of the update check and download: an HTTPS GET over
// libcurl, the update document, version comparison and the installer digest.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "layout_core/user_text.h"

namespace qv {

// The program's own version, compared with the one the update service offers.
inline constexpr const char* kProgramVersion = "3.0.3";

// A failed transfer. The message is what the user is shown after
// "下载更新失败: "; it never carries the response body.
class HttpsError : public UserError {
 public:
  enum class Kind { Transfer, TlsUnavailable };
  HttpsError(Kind kind, const std::string& what) : UserError(UserText::Value(what)), FKind(kind) {}
  HttpsError(Kind kind, UserText text) : UserError(std::move(text)), FKind(kind) {}
  Kind kind() const { return FKind; }

 private:
  Kind FKind;
};

// Lets another thread stop a transfer at once.
class TransferCancel {
 public:
  void Cancel();
  bool Cancelled() const;

 private:
  friend class HttpsTransfer;
  void Attach(void* multi);
  void Detach();

  mutable std::mutex FLock;
  bool FCancelled = false;
  void* FMulti = nullptr;
};

struct HttpsOptions {
  // The longest silence allowed, from the start until the first byte and
  // between any two reads afterwards.
  std::chrono::milliseconds readTimeout{3000};
  // PEM bundle of the authorities to trust; empty uses the system's store.
  std::string caFile;
  // Largest body accepted; 0 is no limit.
  std::uint64_t maxBytes = 0;
};

// Body bytes as they arrive; returning false stops the transfer.
using BodySink = std::function<bool(const char* data, std::size_t size)>;
// Bytes read so far and the announced length (0 when none was announced).
using ProgressSink = std::function<void(std::uint64_t received, std::uint64_t length)>;

// One GET over TLS 1.2 or newer with the peer's certificate chain and host
// name verified. Only https addresses are accepted, redirects are not
// followed, and any status outside 200..299 fails. Throws HttpsError.
void HttpsGet(const std::string& url, const HttpsOptions& options, const BodySink& body,
              const ProgressSink& progress = {}, TransferCancel* cancel = nullptr);

// The body of a GET as text.
std::string HttpsGetText(const std::string& url, const HttpsOptions& options, TransferCancel* cancel = nullptr);

// True for an address whose scheme is https (in any letter case).
bool IsHttpsUrl(std::string_view url);
// Why an address that is not is refused.
UserText HttpsOnlyText();

// The members of the update document, read in this order.
struct UpdateDocument {
  std::string version;
  std::string download_url;
  std::string checksum;
  std::string user;
  std::string password;
  std::string announcement;
  // How many of the six members were read before the first one that is
  // missing or not a string; the rest stay empty.
  int membersRead = 0;
};

// True when `text` is a JSON object carrying all six members as strings.
bool ParseUpdateDocument(std::string_view text, UpdateDocument& doc);

// Ordinal comparison of the texts: character codes, a longer text with an
// equal prefix counting as greater ("3.0.30" > "3.0.3", "3.0.10" < "3.0.3").
bool IsNewerVersion(std::string_view offered, std::string_view current = kProgramVersion);

// Lower-case hexadecimal SHA-256 of a file; throws std::runtime_error when it
// cannot be read.
std::string ComputeFileSHA256(const std::filesystem::path& file);

// Two hexadecimal digests, equal ignoring letter case; an empty one matches nothing.
bool DigestsMatch(std::string_view actual, std::string_view expected);

// The whole check: GET the document, parse it and compare its version.
struct UpdateCheckResult {
  UpdateDocument doc;
  bool newer = false;
  // Set when TLS support is missing; the text of the failure.
  bool tlsUnavailable = false;
  std::string error;
};
UpdateCheckResult RunUpdateCheck(const std::string& versionUrl, const HttpsOptions& options,
                                 TransferCancel* cancel = nullptr);

}  // namespace qv
