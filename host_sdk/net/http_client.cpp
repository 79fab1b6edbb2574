/*
 * Runs each request as one libcurl easy handle, driven by a private multi handle so that the
 * calling thread can check cancellation and the idle and rate limits every short poll step.
 * HttpFetch and HttpDownload both go through Guarded, which starts the library once, parses the
 * address, turns exceptions from the work into failures, removes the full address from the error
 * text and traces the outcome. Perform checks the method, scheme and headers before any traffic,
 * configures the handle, and shares one Transfer record with the header, body, pre-request and TLS
 * callbacks. FromCurl then turns the library's code and that record into an HttpError with a
 * readable text. A download goes to an exclusively created temporary file, which is renamed or
 * hard-linked into place only when everything succeeded.
 */
#include "host_sdk/net/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

#include "host_sdk/core/trace.h"
#include "host_sdk/core/types.h"

namespace host_sdk {

namespace {

// Guards both process-wide settings below. Readers copy a value out under the lock, so a request
// uses whatever was set before it started.
std::mutex g_configMutex;
std::string g_extraCaFile;
HttpPace g_defaultPace;

// Runs once per process, whichever thread gets here first; the other callers wait until it has
// finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A write to a connection the peer closed must not end the process; with
    // signals off for threaded use, libcurl leaves this to the program.
    struct sigaction current {};
    // Only a default SIGPIPE disposition is changed, so a handler the program installed itself
    // stays in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  });
}

std::string ExtraCaFile() {
  std::lock_guard lock(g_configMutex);
  return g_extraCaFile;
}

// ok is true only when the library accepted the address and found a host in it. A part the address
// lacks, such as a port, stays empty.
struct UrlParts {
  bool ok = false;
  std::string scheme, host, port, path;
};

// Query, fragment and user info are never read out, so they cannot reach Redacted or the trace.
UrlParts ParseUrl(const std::string& url) {
  UrlParts parts;
  CURLU* u = curl_url();
  if (!u) return parts;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    auto part = [&](CURLUPart which, std::string& out) {
      char* text = nullptr;
      if (curl_url_get(u, which, &text, 0) == CURLUE_OK && text) out = text;
      curl_free(text);
    };
    part(CURLUPART_SCHEME, parts.scheme);
    part(CURLUPART_HOST, parts.host);
    part(CURLUPART_PORT, parts.port);
    part(CURLUPART_PATH, parts.path);
    parts.ok = !parts.host.empty();
  }
  curl_url_cleanup(u);
  return parts;
}

std::string Redacted(const UrlParts& p) {
  if (!p.ok) return "(unreadable address)";
  return p.scheme + "://" + p.host + (p.port.empty() ? "" : ":" + p.port) + p.path;
}

// Accepts an HTTP token: printable ASCII without spaces or separators. "GET" passes; "GE T", "X:"
// and the empty string fail.
bool IsToken(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  return true;
}

// A CR, LF or NUL in a value could end the header line early and start another one, so any of them
// refuses the value.
bool IsHeaderValue(const std::string& s) {
  for (unsigned char c : s) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

// Compares names case-insensitively, so "expect" matches "Expect".
bool HasHeader(const HttpRequest& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return true;
    }
  }
  return false;
}

// Deleted again unless Keep() put it in place, also when an exception passes.
struct TempFile {
  std::filesystem::path path;
  std::FILE* file = nullptr;

  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Closes any file still open, then removes the file unless Keep cleared path.
  ~TempFile() {
    if (file) std::fclose(file);
    if (!path.empty()) ::unlink(path.c_str());
  }
  // Flushes the bytes to disk and closes the file; false when that failed.
  bool Close() {
    // fsync after fflush puts the bytes on disk before a rename makes them visible under the
    // target name.
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose runs even when the flush failed, and its result is folded into ok.
    ok = std::fclose(file) == 0 && ok;
    // Cleared so that the destructor does not close the file a second time.
    file = nullptr;
    return ok;
  }
  // Called after a successful rename, so the destructor no longer unlinks the old temporary name.
  void Keep() { path.clear(); }
};

// A new file next to target, created exclusively so nothing else is
// overwritten; the mode follows the umask like any other file.
bool CreateTempBeside(const std::filesystem::path& target, TempFile& out, std::string& error) {
  std::random_device rd;
  // Two 32-bit draws are combined into a 64-bit seed.
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Up to 16 names are tried. Only a name clash (EEXIST) moves on to the next name; any other
  // error stops at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    // Uses the low 48 bits as 12 hex digits. For example, target report.pdf gives
    // ".report.pdf.00a1b2c3d4e5.part" in the same folder.
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
    std::filesystem::path candidate = folder / ("." + target.filename().string() + "." + suffix + ".part");
    // O_EXCL makes the call fail instead of opening an existing file; O_CLOEXEC keeps the
    // descriptor out of child processes.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "Could not create a file in " + folder.string() + ": " + std::strerror(errno);
      return false;
    }
    out.file = ::fdopen(fd, "wb");
    // out.path is not set yet, so this path closes and unlinks the file itself.
    if (!out.file) {
      error = std::string("Could not open the download file: ") + std::strerror(errno);
      ::close(fd);
      ::unlink(candidate.c_str());
      return false;
    }
    // path is set only once the FILE exists, so the TempFile owns both together from here on.
    out.path = candidate;
    return true;
  }
  error = "Could not find a free temporary name in " + folder.string();
  return false;
}

// Shared by all callbacks of one transfer through their user pointer. The caller sets body for a
// fetch or file for a download.
struct Transfer {
  CURL* easy = nullptr;
  std::string* body = nullptr;  // in-memory reply
  std::FILE* file = nullptr;    // download
  // Counts body bytes accepted. It is checked against limit and read by the pace checks and the
  // trace.
  std::uint64_t received = 0;
  std::uint64_t limit = 0;
  bool tooLarge = false;
  bool rejectedStatus = false;
  int fileErrno = 0;
  bool caLoadFailed = false;
  std::string caFile;
  // What the replies to the latest request showed of themselves: a refusal
  // names what the peer did from these, where the library's code says less.
  std::uint64_t headerBytes = 0;
  bool headersTooLong = false;
  bool asked = false;       // a request went out
  bool statusLine = false;  // the latest reply began with one
  bool headEnded = false;   // and its header lines ended
  std::string encoding;     // its transfer encodings other than chunked
};

// A redirection sends a new request; what came before it is not its reply.
int NewRequest(void* user, char*, char*, int, int) {
  // Each request sent resets the header-line state: the first request and every redirection. Each
  // hop therefore gets its own kHttpMaxHeaderBytes budget and forgets the previous reply's status
  // line and encodings.
  auto& t = *static_cast<Transfer*>(user);
  t.asked = true;
  t.headerBytes = 0;
  t.statusLine = false;
  t.headEnded = false;
  t.encoding.clear();
  return CURL_PREREQFUNC_OK;
}

// Bytes are cast to unsigned char before tolower. "http/1.1 200" matches "HTTP/".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

// The line "\r\n" becomes empty, which marks the end of a header block.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  while (!text.empty() && kBlank.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && kBlank.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}

size_t ReadHeaderUnguarded(char* data, size_t length, Transfer& t) {
  // Bytes are counted before the check, so the line that crosses the limit is refused. For
  // example, 131000 bytes so far plus a 200-byte line gives 131200, which is more than 131072.
  t.headerBytes += length;
  if (t.headerBytes > kHttpMaxHeaderBytes) {
    t.headersTooLong = true;
    // Returning fewer bytes than given makes libcurl abort with CURLE_WRITE_ERROR; FromCurl
    // recognises this case by headersTooLong.
    return 0;
  }
  const std::string_view line(data, length);
  // A new status line starts a new reply: an interim reply, a redirection's reply or the final
  // one. Its end flag and encodings start over.
  if (StartsWithNoCase(line, "HTTP/")) {
    t.statusLine = true;
    t.headEnded = false;
    t.encoding.clear();
  } else if (Trimmed(line).empty()) {
    t.headEnded = true;
  } else if (StartsWithNoCase(line, "Transfer-Encoding:")) {
    // "Transfer-Encoding: gzip, chunked" leaves encoding as "gzip". chunked is skipped because it
    // only frames the bytes.
    std::string_view rest = line.substr(std::strlen("Transfer-Encoding:"));
    while (!rest.empty()) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      const std::string_view name = Trimmed(rest.substr(0, comma));
      // No more names are added once the text reaches 64 characters, and each name is cut to 32.
      if (!name.empty() && !StartsWithNoCase(name, "chunked") && t.encoding.size() < 64) {
        // The peer's own words go into a text the user may read: short and printable.
        if (!t.encoding.empty()) t.encoding += ", ";
        for (char c : name.substr(0, 32)) t.encoding += std::isgraph(static_cast<unsigned char>(c)) ? c : '?';
      }
      // The min stops the cut at the end of the text after the last name, where there is no comma.
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }
  return length;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  // An exception, for example from growing encoding, returns 0 so that the transfer aborts.
  auto& t = *static_cast<Transfer*>(user);
  try {
    return ReadHeaderUnguarded(data, size * count, t);
  } catch (...) {
    return 0;
  }
}

size_t WriteBodyUnguarded(char* data, size_t size, size_t count, Transfer& t) {
  const size_t length = size * count;
  // For a download, the status is checked on each body chunk. A non-2xx reply ends the transfer
  // with a write error, so an error page never reaches the file.
  if (t.file) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
      t.rejectedStatus = true;  // no need to read an error page we will not keep
      return 0;
    }
  }
  // The limit is checked before counting, so none of the refused chunk is kept. For example, with
  // a 16 MB limit and 16 MB minus 10 received, a 16384-byte chunk is refused.
  if (t.received + length > t.limit) {
    t.tooLarge = true;
    return 0;
  }
  t.received += length;
  if (t.file) {
    if (std::fwrite(data, 1, length, t.file) != length) {
      // A short fwrite may leave errno at 0; EIO is used then so that fileErrno still marks the
      // failure.
      t.fileErrno = errno ? errno : EIO;
      return 0;
    }
  } else {
    t.body->append(data, length);
  }
  return length;
}

// No exception may pass through the library's C frames.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  try {
    return WriteBodyUnguarded(data, size, count, t);
  } catch (...) {
    t.tooLarge = true;  // the only thing that can throw is running out of memory
    return 0;
  }
}

// libcurl calls this with the OpenSSL context before the handshake. The file's certificates join
// the authorities already in the context's store.
CURLcode AddExtraCa(CURL*, void* sslContext, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  if (!store || X509_STORE_load_file(store, t.caFile.c_str()) != 1) {
    // Clears the OpenSSL error queue so these entries do not show up in a later OpenSSL call on
    // this thread.
    ERR_clear_error();
    t.caLoadFailed = true;
    // The error aborts the transfer. caLoadFailed lets FromCurl name the file instead of giving
    // the library's text.
    return CURLE_SSL_CACERT_BADFILE;
  }
  return CURLE_OK;
}

// Loopback peers are never reached through a proxy from the environment.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + list;
  }
  return list;
}

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

HttpResult Failure(HttpError error, std::string text) {
  // status stays 0; Perform sets it once the transfer has ended.
  HttpResult r;
  r.error = error;
  r.errorText = std::move(text);
  return r;
}

// "16 MB", "4 KB" or "40000 bytes".
std::string SizeText(std::uint64_t bytes) {
  // 16777216 gives "16 MB", 131072 gives "128 KB", 40000 gives "40000 bytes" and 0 gives "0
  // bytes".
  if (bytes > 0 && bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

HttpResult FromCurl(CURLcode code, const Transfer& t, const HttpRequest& request, const UrlParts& url,
                    const char* detail) {
  // The handle's error buffer is preferred when it holds text, because it is more specific than
  // the fixed text for the code.
  std::string d = detail && *detail ? detail : curl_easy_strerror(code);
  const std::string where = url.host + (url.port.empty() ? "" : ":" + url.port);
  switch (code) {
    case CURLE_OK:
      return {};
    case CURLE_WRITE_ERROR:
      // A write error means one of the callbacks refused data. The Transfer flags tell which one,
      // and they are checked in this order.
      if (t.tooLarge) {
        std::string text = "The reply from " + where + " is larger than " + SizeText(t.limit);
        if (!t.encoding.empty()) text += " once unpacked from " + t.encoding;
        return Failure(HttpError::TooLarge, text + ", the most this request takes");
      }
      if (t.headersTooLong) {
        return Failure(HttpError::Protocol,
                       "The server at " + where + " sent more than " + SizeText(kHttpMaxHeaderBytes) + " of header lines");
      }
      if (t.fileErrno) return Failure(HttpError::File, std::string("Could not write the download: ") + std::strerror(t.fileErrno));
      // The text stays empty here; Perform fills it in once the status is known.
      if (t.rejectedStatus) return Failure(HttpError::Status, "");  // text added with the status
      return Failure(HttpError::Transfer, "The reply could not be stored: " + d);
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The library says the same of an answer without a status line (as
      // HTTP/0.9 answered) as of a redirection it refuses to follow.
      if (!t.statusLine) return Failure(HttpError::Protocol, "The server at " + where + " answered without a valid HTTP status line");
      return Failure(HttpError::Redirect, "Redirected to an address that is not http or https, or from https to http: " + d);
    case CURLE_OUT_OF_MEMORY:
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
#endif
      // A header line longer than the library keeps ends the same way as memory running out.
      if (t.asked && !t.headEnded) return Failure(HttpError::Protocol, "The server at " + where + " sent a header line that was too long");
      return Failure(HttpError::Transfer, "The transfer from " + where + " broke off: " + d);
    case CURLE_WEIRD_SERVER_REPLY:
      return Failure(HttpError::Protocol, "The server at " + where + " sent a reply that is not valid HTTP: " + d);
    case CURLE_BAD_CONTENT_ENCODING:
      return Failure(HttpError::Protocol,
                     "The server at " + where + " sent the reply in an encoding that cannot be read: " + d);
    case CURLE_TOO_MANY_REDIRECTS:
      // With following on and a limit of 0, any redirection reaches the limit.
      if (request.maxRedirects == 0) return Failure(HttpError::Redirect, "Redirected, and this request follows no redirection");
      return Failure(HttpError::Redirect, "More than " + std::to_string(request.maxRedirects) + " redirections");
    case CURLE_URL_MALFORMAT:
      return Failure(HttpError::BadRequest, "The address could not be read: " + d);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return Failure(HttpError::Connect, "Could not connect to " + where + ": " + d);
    case CURLE_OPERATION_TIMEDOUT:
      return Failure(HttpError::TimedOut, "Timed out talking to " + where + ": " + d);
    case CURLE_ABORTED_BY_CALLBACK:
      return Failure(HttpError::Cancelled, "Cancelled");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      // A failed load of the extra file also surfaces as CURLE_SSL_CACERT_BADFILE, so the flag is
      // checked first and names the file.
      if (t.caLoadFailed) return Failure(HttpError::Tls, "The extra certificate authority file " + t.caFile + " could not be read");
      return Failure(HttpError::Tls, "The secure connection to " + where + " failed: " + d);
    default:
      return Failure(HttpError::Transfer, "The transfer from " + where + " broke off: " + d);
  }
}

void TraceOutcome(const HttpRequest& request, const UrlParts& url, const HttpResult& r, std::uint64_t bytes) {
  // Only the redacted address is used. errorText has already been scrubbed by Guarded.
  std::string line = "http: " + request.method + " " + Redacted(url);
  if (r.error == HttpError::None) {
    line += " -> " + std::to_string(r.status) + ", " + std::to_string(bytes) + " bytes";
  } else {
    line += " failed: " + r.errorText;
  }
  TraceLine(Utf8ToWide(line));
}

// One transfer into memory or into an open file. The checks that need no
// traffic come first.
HttpResult Perform(const HttpRequest& request, Transfer& t, const UrlParts& url) {
  if (!url.ok || (url.scheme != "http" && url.scheme != "https")) {
    return Failure(HttpError::BadRequest, "Not an http or https address");
  }
  if (!IsToken(request.method)) return Failure(HttpError::BadRequest, "Not a request method: " + request.method);
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&](const std::string& line) {
    // For a list that is not empty, append returns the same head. Releasing before reset keeps
    // reset from freeing the list that is still in use. On NULL, the old list stays owned.
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next) {
      headers.release();
      headers.reset(next);
    }
    return next != nullptr;
  };
  for (const auto& [name, value] : request.headers) {
    if (!IsToken(name) || !IsHeaderValue(value)) {
      // The name is quoted only when it is a valid token. A value is never quoted, because it may
      // carry a token or password.
      return Failure(HttpError::BadRequest, "A header cannot be sent as given: " + (IsToken(name) ? name : "(bad name)"));
    }
    // curl's way of sending a header with an empty value.
    if (!addHeader(value.empty() ? name + ";" : name + ": " + value)) return Failure(HttpError::Transfer, "Out of memory");
  }
  // No waiting for "100 Continue" before a body.
  if (!HasHeader(request, "Expect") && !addHeader("Expect:")) return Failure(HttpError::Transfer, "Out of memory");

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  // A multi handle runs the single easy handle, so the loop below regains control at least every
  // poll step.
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return Failure(HttpError::Transfer, "The HTTP library could not start a transfer");
  CURL* e = easy.get();
  // WriteBody needs the handle to read the status of the reply.
  t.easy = e;
  // Defaults to 256 MB for a download and 16 MB for a fetch.
  t.limit = request.maxBodyBytes.value_or(t.file ? kHttpDownloadMaxBodyBytes : kHttpFetchMaxBodyBytes);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const std::string noProxy = NoProxyList();

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // What went out over https never continues in clear text.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, url.scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // With following on, this caps the number of hops. Going past it gives CURLE_TOO_MANY_REDIRECTS.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
  // Keeps libcurl from using signals for its timeouts, which matters when several threads make
  // requests.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 checks that the certificate matches the host name, in addition to its chain.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  // For a download the default is 0, which libcurl reads as no total limit.
  const std::chrono::milliseconds total = request.totalTimeout.value_or(t.file ? std::chrono::milliseconds(0)
                                                                                 : kHttpFetchTotalTimeout);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, ReadHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  // libcurl calls this just before each request is sent, redirections included.
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, NewRequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
  // An answer without a status line is refused whatever the library's default.
  curl_easy_setopt(e, CURLOPT_HTTP09_ALLOWED, 0L);
  // The list is owned by headers, which lives until Perform returns, after the transfer has ended.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  t.caFile = ExtraCaFile();
  if (!t.caFile.empty()) {
    // Added to the system's store rather than replacing it; a cached store
    // must not carry the test authority into other transfers.
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, AddExtraCa);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
  }
  // GET and HEAD use their own options. Any other method is sent as a custom verb, with the body
  // attached when it is POST or the body is not empty. For example, PUT with a body sends it, and
  // DELETE without one sends none.
  if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty()) {
      // An explicit size also sends any bytes after a NUL.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    }
  }

  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) {
    return Failure(HttpError::Transfer, "The HTTP library could not start a transfer");
  }
  // Polling in short steps is what lets a flag set by another thread stop a
  // transfer that waits on a silent peer.
  bool cancelled = false;
  bool idle = false;
  bool slow = false;
  CURLcode code = CURLE_OK;
  // Only body bytes count as life: a peer that sends interim replies or
  // header lines without end must not hold the transfer open.
  auto moved = [e, &t] {
    // Counts bytes sent plus body bytes received; libcurl can report a negative upload size, which
    // counts as 0.
    curl_off_t sent = 0;
    curl_easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &sent);
    return t.received + static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0));
  };
  std::uint64_t lastMoved = 0;
  auto lastLife = std::chrono::steady_clock::now();
  // The rate floor is judged over whole windows, so a short pause in a
  // healthy transfer does not end it.
  const bool rateFloor = request.minBytesPerSecond > 0 && request.rateWindow.count() > 0;
  // For example, 100 bytes a second over 60000 ms gives 6000 bytes a window. The max keeps a tiny
  // rate over a short window from rounding down to 0.
  const std::uint64_t windowFloor =
      rateFloor ? std::max<std::uint64_t>(
                      1, request.minBytesPerSecond * static_cast<std::uint64_t>(request.rateWindow.count()) / 1000)
                : 0;
  auto windowStart = lastLife;
  std::uint64_t windowBytes = 0;
  for (;;) {
    // Checked before every step, so a set flag stops the transfer within one poll step.
    if (request.cancel && request.cancel->load()) {
      cancelled = true;
      break;
    }
    int running = 0;
    // A failing multi call is reported as CURLE_FAILED_INIT, which FromCurl handles in its default
    // branch.
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running && request.idleTimeout.count() > 0) {
      const auto now = std::chrono::steady_clock::now();
      // Any change in the byte count, in either direction of the transfer, resets the idle clock.
      if (const std::uint64_t m = moved(); m != lastMoved) {
        lastMoved = m;
        lastLife = now;
      } else if (now - lastLife >= request.idleTimeout) {
        idle = true;
        break;
      }
    }
    if (running && rateFloor) {
      const auto now = std::chrono::steady_clock::now();
      if (now - windowStart >= request.rateWindow) {
        const std::uint64_t m = moved();
        // m - windowBytes is what moved during the window that just ended.
        if (m - windowBytes < windowFloor) {
          slow = true;
          break;
        }
        windowStart = now;
        windowBytes = m;
      }
    }
    if (request.progress) {
      curl_off_t expected = -1;
      curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
      // libcurl reports -1 for an unknown length, which is passed on as 0.
      request.progress(t.received, expected > 0 ? static_cast<std::uint64_t>(expected) : 0);
    }
    if (!running) {
      int left = 0;
      // The message queue is drained, but only the DONE message of this handle sets code.
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) code = msg->data.result;
      }
      break;
    }
    // Waits up to kHttpPollStep, or less when a socket becomes ready.
    if (curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(kHttpPollStep.count()), nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  // Every exit from the loop detaches the easy handle before either handle is freed.
  curl_multi_remove_handle(multi.get(), e);
  if (cancelled) return Failure(HttpError::Cancelled, "Cancelled");
  if (idle || slow) {
    const std::string where = url.host + (url.port.empty() ? "" : ":" + url.port);
    HttpResult r = idle ? Failure(HttpError::TimedOut, "No data from " + where + " for " +
                                                           std::to_string(request.idleTimeout.count()) + " ms")
                        : Failure(HttpError::TimedOut, "Fewer than " + std::to_string(request.minBytesPerSecond) +
                                                           " bytes a second from " + where + " for " +
                                                           std::to_string(request.rateWindow.count()) + " ms");
    // Records the status of whatever reply had arrived when the transfer stopped.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
  }

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  HttpResult r = FromCurl(code, t, request, url, errorBuffer);
  r.status = status;
  // Completes the Status text that FromCurl left empty.
  if (r.error == HttpError::Status) r.errorText = "The server answered with status " + std::to_string(status);
  return r;
}

// Nothing of the request's secret parts may reach a text that is traced or
// shown: should a library text ever quote the address, only the redacted
// form remains.
void ScrubText(HttpResult& r, const HttpRequest& request, const UrlParts& url) {
  if (r.errorText.empty() || request.url.empty()) return;
  const std::string safe = Redacted(url);
  for (std::size_t at; (at = r.errorText.find(request.url)) != std::string::npos;) {
    r.errorText.replace(at, request.url.size(), safe);
  }
}

HttpResult Guarded(const HttpRequest& request, const std::function<HttpResult(const UrlParts&)>& body,
                   const std::function<std::uint64_t()>& bytes) {
  UrlParts url;
  HttpResult r;
  try {
    GlobalInit();
    url = ParseUrl(request.url);
    r = body(url);
  } catch (const std::exception& e) {
    r = Failure(HttpError::Transfer, std::string("The transfer failed: ") + e.what());
  } catch (...) {
    r = Failure(HttpError::Transfer, "The transfer failed");
  }
  // Scrubbing comes before tracing, so the trace sees only the scrubbed text.
  ScrubText(r, request, url);
  try {
    // A failure while tracing is ignored so that the result still reaches the caller.
    TraceOutcome(request, url, r, bytes());
  } catch (...) {
  }
  return r;
}

}  // namespace

HttpResult HttpFetch(const HttpRequest& request) {
  Transfer t;
  return Guarded(
      request,
      [&](const UrlParts& url) {
        // The body is moved into the result only on success, so a failed fetch returns no partial
        // body.
        std::string body;
        t.body = &body;
        HttpResult r = Perform(request, t, url);
        if (r.error == HttpError::None) r.body = std::move(body);
        return r;
      },
      [&] { return t.received; });
}

HttpResult HttpDownload(const HttpRequest& request, const std::filesystem::path& target) {
  Transfer t;
  return Guarded(
      request,
      [&](const UrlParts& url) {
        if (target.empty() || !target.has_filename()) return Failure(HttpError::File, "No file name to download to");
        // An address that cannot be fetched leaves no file behind at all.
        if (!url.ok || (url.scheme != "http" && url.scheme != "https")) {
          return Failure(HttpError::BadRequest, "Not an http or https address");
        }
        TempFile temp;
        std::string error;
        if (!CreateTempBeside(target, temp, error)) return Failure(HttpError::File, error);
        t.file = temp.file;
        HttpResult r = Perform(request, t, url);
        // A reply with no body never reaches WriteBody, so the status is checked again here.
        if (r.error == HttpError::None && (r.status < 200 || r.status >= 300)) {
          r.error = HttpError::Status;
          r.errorText = "The server answered with status " + std::to_string(r.status);
        }
        // The file is closed on every path; only a successful transfer turns a failed close into
        // an error.
        const bool written = temp.Close();
        if (r.error == HttpError::None && !written) {
          r.error = HttpError::File;
          r.errorText = "Could not write " + target.string() + ": " + std::strerror(errno);
        }
        // For example, 998 bytes received when 1000 were expected fails, and the temporary file is
        // deleted.
        if (r.error == HttpError::None && request.expectedBytes > 0 && t.received != request.expectedBytes) {
          r.error = HttpError::Transfer;
          r.errorText = "The reply had " + std::to_string(t.received) + " bytes instead of " +
                        std::to_string(request.expectedBytes);
        }
        if (r.error == HttpError::None && request.keepExisting) {
          // A hard link is created only where no name exists yet.
          if (::link(temp.path.c_str(), target.c_str()) != 0) {
            r.error = HttpError::File;
            r.errorText =
                "Could not put the download in place as " + target.string() + ": " + std::strerror(errno);
          }
        } else if (r.error == HttpError::None) {
          std::error_code ec;
          // rename replaces an existing target in one step, so readers see either the old file or
          // the complete new one.
          std::filesystem::rename(temp.path, target, ec);
          if (ec) {
            r.error = HttpError::File;
            r.errorText = "Could not put the download in place as " + target.string() + ": " + ec.message();
          } else {
            // Kept only after the rename succeeded; every other path leaves the destructor to
            // remove the temporary file.
            temp.Keep();
          }
        }
        return r;
      },
      [&] { return t.received; });
}

HttpPace DefaultHttpPace() {
  std::lock_guard lock(g_configMutex);
  return g_defaultPace;
}

void SetDefaultHttpPace(const HttpPace& pace) {
  std::lock_guard lock(g_configMutex);
  g_defaultPace = pace;
}

void SetHttpExtraCaFile(const std::filesystem::path& file) {
  std::lock_guard lock(g_configMutex);
  // An empty path stores an empty string, which Perform reads as no extra file.
  g_extraCaFile = file.string();
}

// Parses the address the same way as a request, so it matches what the trace shows.
std::string RedactedAddress(const std::string& url) { return Redacted(ParseUrl(url)); }

}  // namespace host_sdk
