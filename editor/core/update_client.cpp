/*
 * Fetches over HTTPS with libcurl and runs the update check. Each HttpsGet builds one
 * HttpsTransfer, which configures an easy handle and drives it through its own multi handle in a
 * poll loop. Curl results, HTTP status, callback exceptions, silence time-outs and cancels all
 * become an HttpsError. A TransferCancel shared with another thread is attached to the multi
 * handle during the loop so Cancel can wake the poll. RunUpdateCheck limits the body size, reads
 * it as text, parses the JSON document and compares its version with the program's. Files are
 * hashed and compared as hex digests.
 */
#include "editor/core/update_client.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "layout_core/text_digest.h"

namespace qv {

UserText HttpsOnlyText() { return {"msg_net_https_only", "Only https addresses are accepted", {}}; }

namespace {

// The status is the %1 argument, so 404 reads "HTTP 404" in the fallback text.
UserText HttpStatusText(long status) {
  return {"msg_net_http_status", "HTTP %1", {UserText::Value(std::to_string(status))}};
}

// An update document is a few hundred bytes; anything near this is not one.
constexpr std::uint64_t kUpdateDocumentLimit = 1u << 20;

// curl_global_init runs once per process, even with concurrent first callers. Its result is kept,
// so a failed init throws TlsUnavailable on every later call, as does a libcurl built without SSL.
void InitCurlOnce() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) {
    throw HttpsError(HttpsError::Kind::TlsUnavailable, std::string("curl_global_init: ") + curl_easy_strerror(code));
  }
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || !(info->features & CURL_VERSION_SSL)) {
    throw HttpsError(HttpsError::Kind::TlsUnavailable, "libcurl was built without TLS support");
  }
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

}  // namespace

// The flag is set under the lock before the wakeup, so the woken loop sees it on its next check.
// With no transfer attached only the flag is set, and the next Run fails on its first pass. None
// of these methods clears the flag.
void TransferCancel::Cancel() {
  std::lock_guard<std::mutex> lock(FLock);
  FCancelled = true;
  if (FMulti) curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

bool TransferCancel::Cancelled() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FCancelled;
}

void TransferCancel::Attach(void* multi) {
  std::lock_guard<std::mutex> lock(FLock);
  FMulti = multi;
}

void TransferCancel::Detach() {
  std::lock_guard<std::mutex> lock(FLock);
  FMulti = nullptr;
}

// One transfer driven through the multi interface, so that the silence
// time-out is measured here and a cancel wakes the wait at once.
class HttpsTransfer {
 public:
  HttpsTransfer(const HttpsOptions& options, const BodySink& body, const ProgressSink& progress,
                TransferCancel* cancel)
      : FOptions(options), FBody(body), FProgress(progress), FCancel(cancel) {}

  void Run(const std::string& url) {
    InitCurlOnce();
    if (!IsHttpsUrl(url)) throw HttpsError(HttpsError::Kind::Transfer, HttpsOnlyText());
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) throw HttpsError(HttpsError::Kind::Transfer, "Out of memory");
    // Kept for the callbacks, which read the response code through it.
    FEasy = easy.get();
    Configure(url);

    curl_multi_add_handle(multi.get(), FEasy);
    // Declared after both handles, so it is destroyed before them. The cancel is detached and the
    // easy handle removed while the multi handle still exists, so Cancel cannot reach a freed
    // handle.
    struct Detacher {
      CURLM* multi;
      CURL* easy;
      TransferCancel* cancel;
      ~Detacher() {
        if (cancel) cancel->Detach();
        curl_multi_remove_handle(multi, easy);
      }
    } detacher{multi.get(), FEasy, FCancel};
    if (FCancel) FCancel->Attach(multi.get());

    // The silence clock starts before the first perform, so the wait for the first byte counts
    // against readTimeout.
    FLastActivity = std::chrono::steady_clock::now();
    int running = 1;
    for (;;) {
      // Checked before each perform, so a cancel ends the transfer at the next pass of the loop.
      if (FCancel && FCancel->Cancelled()) throw HttpsError(HttpsError::Kind::Transfer, UserText{"msg_net_cancelled", "Operation cancelled", {}});
      const CURLMcode mc = curl_multi_perform(multi.get(), &running);
      if (mc != CURLM_OK) throw HttpsError(HttpsError::Kind::Transfer, curl_multi_strerror(mc));
      if (running == 0) break;
      const auto idle = std::chrono::steady_clock::now() - FLastActivity;
      if (idle >= FOptions.readTimeout) throw HttpsError(HttpsError::Kind::Transfer, UserText{"msg_net_timeout", "Read timed out", {}});
      // Waits until the time-out would expire, plus one millisecond, but never more than a second.
      // With readTimeout 3000 and 2500 idle the wait is 501 ms; with 0 idle it is capped at 1000.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FOptions.readTimeout - idle);
      const int wait = static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 1, 1000));
      curl_multi_poll(multi.get(), nullptr, 0, wait, nullptr);
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    // Drains every queued message; with a single easy handle the DONE message carries its result.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    }
    // A callback's stored exception wins, because its non-accepting return makes curl report only
    // a generic write or abort error.
    if (FFailure) std::rethrow_exception(FFailure);
    if (result != CURLE_OK) {
      std::string text = curl_easy_strerror(result);
      if (FErrorText[0] != '\0') text += std::string(": ") + FErrorText.data();
      throw HttpsError(HttpsError::Kind::Transfer, text);
    }
    // Checked again here for responses with no body, where OnBody never ran.
    long status = 0;
    curl_easy_getinfo(FEasy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) throw HttpsError(HttpsError::Kind::Transfer, HttpStatusText(status));
  }

 private:
  void Configure(const std::string& url) {
    CURL* h = FEasy;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Limits the protocols to https, so no other scheme is used even if the address check is
    // passed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!FOptions.caFile.empty()) {
      // Only the given authorities are trusted then.
      curl_easy_setopt(h, CURLOPT_CAINFO, FOptions.caFile.c_str());
      curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    // Keeps libcurl from using signals, which is needed when transfers run off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Quorvel2026");
    // The buffer is a member, so it lives as long as the handle that writes into it.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FErrorText.data());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpsTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HttpsTransfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &HttpsTransfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // Progress callbacks are called only when this is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }

  // Headers count as activity for the silence time-out; their content is not kept.
  static std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* self) {
    static_cast<HttpsTransfer*>(self)->FLastActivity = std::chrono::steady_clock::now();
    return size * count;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpsTransfer*>(self);
    const std::size_t n = size * count;
    t->FLastActivity = std::chrono::steady_clock::now();
    // Exceptions must not cross back into libcurl. They are stored, and returning 0 instead of n
    // makes curl abort the transfer.
    try {
      if (!t->FStatusChecked) {
        // A redirect's or an error page's body never reaches the sink.
        long status = 0;
        curl_easy_getinfo(t->FEasy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
          throw HttpsError(HttpsError::Kind::Transfer, HttpStatusText(status));
        }
        t->FStatusChecked = true;
      }
      // The running total is tested before the sink sees the chunk. With maxBytes 1048576, the
      // chunk that takes the total past that is never delivered.
      t->FReceived += n;
      if (t->FOptions.maxBytes != 0 && t->FReceived > t->FOptions.maxBytes) {
        throw HttpsError(HttpsError::Kind::Transfer, UserText{"msg_net_too_large", "Response too large", {}});
      }
      if (t->FBody && !t->FBody(data, n)) throw HttpsError(HttpsError::Kind::Transfer, UserText{"msg_net_write_failed", "Write failed", {}});
    } catch (...) {
      t->FFailure = std::current_exception();
      return 0;
    }
    return n;
  }

  static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpsTransfer*>(self);
    // Progress is reported only once bytes have arrived and only when the count changed, which
    // skips the many repeated calls libcurl makes.
    if (!t->FProgress || dlnow <= 0 || dlnow == t->FReported) return 0;
    t->FReported = dlnow;
    try {
      t->FProgress(static_cast<std::uint64_t>(dlnow), static_cast<std::uint64_t>(std::max<curl_off_t>(dltotal, 0)));
    } catch (...) {
      t->FFailure = std::current_exception();
      // A non-zero return makes libcurl abort the transfer; Run then rethrows the stored
      // exception.
      return 1;
    }
    return 0;
  }

  const HttpsOptions& FOptions;
  const BodySink& FBody;
  const ProgressSink& FProgress;
  TransferCancel* FCancel;
  CURL* FEasy = nullptr;
  std::chrono::steady_clock::time_point FLastActivity;
  std::uint64_t FReceived = 0;
  curl_off_t FReported = 0;
  bool FStatusChecked = false;
  std::exception_ptr FFailure;
  std::array<char, CURL_ERROR_SIZE> FErrorText{};
};

void HttpsGet(const std::string& url, const HttpsOptions& options, const BodySink& body,
              const ProgressSink& progress, TransferCancel* cancel) {
  HttpsTransfer(options, body, progress, cancel).Run(url);
}

// Appends every chunk and never refuses one, so only the options' limit and the network can stop
// it.
std::string HttpsGetText(const std::string& url, const HttpsOptions& options, TransferCancel* cancel) {
  std::string text;
  HttpsGet(
      url, options,
      [&](const char* data, std::size_t n) {
        text.append(data, n);
        return true;
      },
      {}, cancel);
  return text;
}

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  }
  return true;
}

bool ParseUpdateDocument(std::string_view text, UpdateDocument& doc) {
  // Reset first, so a failed parse leaves only the members read before the failure. With
  // "checksum" missing, version and download_url are filled and membersRead is 2.
  doc = UpdateDocument{};
  // With exceptions off, malformed JSON gives a discarded value instead of throwing.
  const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return false;
  std::string* const fields[] = {&doc.version, &doc.download_url, &doc.checksum,
                                 &doc.user,    &doc.password,     &doc.announcement};
  const char* const keys[] = {"version", "download_url", "checksum", "user", "password", "announcement"};
  for (int i = 0; i < 6; ++i) {
    const auto it = json.find(keys[i]);
    if (it == json.end() || !it->is_string()) return false;
    *fields[i] = it->get<std::string>();
    doc.membersRead = i + 1;
  }
  return true;
}

bool IsNewerVersion(std::string_view offered, std::string_view current) { return offered.compare(current) > 0; }

std::string ComputeFileSHA256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + file.string());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 failed");
  // Reads 64 KiB at a time. The last, partial read sets eof, but gcount still gives its bytes, so
  // they are hashed before the loop ends.
  std::array<char, 1 << 16> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    const std::streamsize got = in.gcount();
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      throw std::runtime_error("SHA-256 failed");
    }
  }
  // bad() separates a read error from the normal end of file.
  if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) throw std::runtime_error("SHA-256 failed");
  return LowerHex(digest, len);
}

bool DigestsMatch(std::string_view actual, std::string_view expected) {
  // An empty actual digest fails even against an empty expected one. "AB12" matches "ab12".
  if (actual.empty() || actual.size() != expected.size()) return false;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(actual[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
      return false;
  }
  return true;
}

UpdateCheckResult RunUpdateCheck(const std::string& versionUrl, const HttpsOptions& options,
                                 TransferCancel* cancel) {
  UpdateCheckResult result;
  // A copy, so the caller's options keep their own maxBytes.
  HttpsOptions limited = options;
  limited.maxBytes = kUpdateDocumentLimit;
  try {
    const std::string text = HttpsGetText(versionUrl, limited, cancel);
    // When parsing fails the versions are not compared and newer stays false.
    result.newer = ParseUpdateDocument(text, result.doc) && IsNewerVersion(result.doc.version);
  } catch (const HttpsError& e) {
    // Every other failure ends the check quietly.
    if (e.kind() == HttpsError::Kind::TlsUnavailable) {
      result.tlsUnavailable = true;
      result.error = e.what();
    }
  } catch (const std::exception&) {
    // Out of memory and the like end the check as quietly as the network does.
  }
  return result;
}

}  // namespace qv
