/*
 * Exercises HttpFetch and HttpDownload against local peers. LoopbackPeer maps method and path to
 * canned replies and records each request. PacedPeer, as used here, sends a fixed first text and
 * then repeats another text a set number of times at a set pace, standing in for slow or
 * misbehaving servers. The tests cover exact request framing, status and redirect handling,
 * requests refused before any traffic, and size caps counted after gzip unpacking. They also cover
 * protocol errors, cancellation, total, idle and rate-floor timeouts, and downloads that appear at
 * the target only on success.
 */
#include "host_sdk/net/http_client.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <future>
#include <thread>

#include "test_support/files/temp_folder.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/socket_peers.h"

namespace {

using host_sdk::HttpDownload;
using host_sdk::HttpError;
using host_sdk::HttpFetch;
using host_sdk::HttpRequest;
using host_sdk::HttpResult;
using host_sdk::test::LoopbackPeer;
using host_sdk::test::PacedPeer;
using host_sdk::test::PeerReply;
using host_sdk::test::ReceivedRequest;
using qv::test::TempFolder;
namespace fs = std::filesystem;

// Leaves every other field at its default, so each test sets only what it checks.
HttpRequest Request(std::string method, std::string url) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  return r;
}

// Every byte value, so nothing is lost to text handling.
std::string BinaryPattern(std::size_t size) {
  std::string s(size, '\0');
  // Byte i is (7i + i/256) mod 256. For example, i=1 gives 7 and i=37 gives 259 mod 256 = 3.
  // Because 7 is odd, each run of 256 bytes holds every value, and the i/256 term shifts
  // successive runs.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // Names are sorted so that a test can compare the folder against a vector, where any leftover
  // temporary file shows up as an extra name.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Packs zeros with gzip as a server that compresses on the fly would.
class ZerosPacker {
 public:
  ZerosPacker() {
    // Window bits of 15 + 16 make zlib write a gzip header and trailer instead of a zlib one.
    if (deflateInit2(&z_, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
  }
  ~ZerosPacker() { deflateEnd(&z_); }
  ZerosPacker(const ZerosPacker&) = delete;
  ZerosPacker& operator=(const ZerosPacker&) = delete;

  // The packed bytes of that many more zeros, ended with the flush given.
  std::string Next(std::size_t zeros, int flush) {
    std::string in(zeros, '\0');
    std::string out;
    z_.next_in = reinterpret_cast<Bytef*>(in.data());
    z_.avail_in = static_cast<uInt>(in.size());
    char buffer[16384];
    // Loops until deflate has taken all input and left output space unused, because one call may
    // fill the 16 KiB buffer before it is done.
    do {
      z_.next_out = reinterpret_cast<Bytef*>(buffer);
      z_.avail_out = sizeof buffer;
      deflate(&z_, flush);
      out.append(buffer, sizeof buffer - z_.avail_out);
    } while (z_.avail_out == 0 || z_.avail_in > 0);
    return out;
  }
  // A whole gzip stream of that many MiB of zeros.
  static std::string Whole(int mebibytes) {
    // Feeds the zeros one MiB at a time without flushing, then finishes with Z_FINISH, which
    // closes the gzip stream.
    ZerosPacker p;
    std::string all;
    for (int i = 0; i < mebibytes; ++i) all += p.Next(std::size_t{1} << 20, Z_NO_FLUSH);
    return all + p.Next(0, Z_FINISH);
  }

 private:
  // Value-initialised so that zalloc, zfree and opaque are null, which tells zlib to use its own
  // allocator.
  z_stream z_{};
};

// Each test gets a fresh peer and folder, and both go away when the test ends.
class HttpClientTest : public ::testing::Test {
 protected:
  LoopbackPeer peer_;
  TempFolder folder_;
};

TEST_F(HttpClientTest, RequestsArriveExactlyAsSent) {
  struct Case {
    const char* name;
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string path;
    std::multimap<std::string, std::string> params;
  };
  // Queries carry encoded characters that the peer decodes, e.g. q=a+b%26c arrives as q = "a b&c".
  // The PUT body is binary, so any text handling along the way would show up.
  const Case cases[] = {
      {"get with query and headers", "GET", "/servlet/queryPIP?PIPtype=EE&aspectRatio=16:9&cateId=3&q=a+b%26c",
       {{"User-Agent", "Cinevold"}, {"X-Note", "two  words, and; more"}}, "", "/servlet/queryPIP",
       {{"PIPtype", "EE"}, {"aspectRatio", "16:9"}, {"cateId", "3"}, {"q", "a b&c"}}},
      {"post form", "POST", "/accounts/login",
       {{"Content-Type", "application/x-www-form-urlencoded"}},
       "Email=me%40example.test&Passwd=p%26w&service=lh2", "/accounts/login", {}},
      {"post with an empty body", "POST", "/servlet/getCategory?Locid=ENU", {}, "", "/servlet/getCategory",
       {{"Locid", "ENU"}}},
      {"put binary", "PUT", "/upload/7", {{"Content-Type", "application/octet-stream"}}, BinaryPattern(3000),
       "/upload/7", {}},
      {"delete", "DELETE", "/item/7", {{"Authorization", "Bearer t0k3n"}}, "", "/item/7", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer_.Route(c.method, c.path, PeerReply{200, std::string("answer to ") + c.name});
    HttpRequest request = Request(c.method, peer_.Url(c.target));
    request.headers = c.headers;
    request.body = c.body;
    // Counting before and after proves the fetch made exactly one request.
    const std::size_t before = peer_.RequestCount();
    HttpResult result = HttpFetch(request);
    ASSERT_EQ(result.error, HttpError::None) << result.errorText;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, std::string("answer to ") + c.name);
    ASSERT_EQ(peer_.RequestCount(), before + 1);
    const ReceivedRequest got = peer_.Requests().back();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.path, c.path);
    EXPECT_EQ(got.params, c.params);
    for (const auto& [name, value] : c.headers) {
      // Each header must arrive exactly once with its value untouched, including the double blank,
      // comma and semicolon.
      EXPECT_EQ(got.headers.count(name), 1u) << name;
      EXPECT_EQ(got.Header(name), value) << name;
    }
    EXPECT_EQ(got.body, c.body);
    // A POST carries Content-Length even when the body is empty, and so does any request with a
    // body. The Expect header must be absent in every case.
    if (c.method == "POST" || !c.body.empty()) {
      EXPECT_EQ(got.Header("Content-Length"), std::to_string(c.body.size()));
    }
    EXPECT_EQ(got.Header("Expect"), "");
  }
}

TEST_F(HttpClientTest, EveryStatusIsReportedWithItsBody) {
  struct Case {
    int status;
    std::string body;
  };
  // The 70000-byte body is larger than 64 KiB. Ok() is true only below 300, while error stays None
  // and the body is kept for 4xx and 5xx replies too.
  const Case cases[] = {
      {200, BinaryPattern(70000)}, {201, "created"}, {204, ""}, {404, "not here"}, {500, "broken"}, {503, "later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/status/" + std::to_string(c.status);
    peer_.Route("GET", path, PeerReply{c.status, c.body, "application/octet-stream"});
    HttpResult result = HttpFetch(Request("GET", peer_.Url(path)));
    EXPECT_EQ(result.error, HttpError::None) << result.errorText;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.Ok(), c.status < 300);
    EXPECT_TRUE(result.errorText.empty());
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithinTheLimitAndOnlyToWebAddresses) {
  // A 302 whose Location header names the next address.
  auto redirect = [](std::string to) { return PeerReply{302, "", "text/plain", {{"Location", std::move(to)}}}; };
  peer_.Route("GET", "/final", PeerReply{200, "arrived"});
  peer_.Route("GET", "/hop", redirect(peer_.Url("/final")));
  peer_.Route("GET", "/loop", redirect(peer_.Url("/loop")));
  peer_.Route("GET", "/to-file", redirect("file:///etc/passwd"));
  struct Case {
    const char* name;
    std::string path;
    int maxRedirects;
    HttpError error;
    std::string body;
  };
  // With maxRedirects at 0, even one redirect is an error. A Location that is not http or https
  // fails as a redirect error without being followed.
  const Case cases[] = {
      {"one hop", "/hop", 5, HttpError::None, "arrived"},
      {"endless loop", "/loop", 5, HttpError::Redirect, ""},
      {"no redirects allowed", "/hop", 0, HttpError::Redirect, ""},
      {"to a local file", "/to-file", 5, HttpError::Redirect, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = Request("GET", peer_.Url(c.path));
    request.maxRedirects = c.maxRedirects;
    HttpResult result = HttpFetch(request);
    EXPECT_EQ(result.error, c.error) << result.errorText;
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.errorText.empty(), c.error == HttpError::None);
  }
  // The loop stops after the limit: the first request and five redirections.
  const auto requests = peer_.Requests();
  // With maxRedirects at 5, /loop is requested 6 times: the first request plus five followed
  // redirects, after which the sixth 302 becomes the error.
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/loop"; }), 6);
}

TEST_F(HttpClientTest, RequestsThatCannotBeMadeSendNothing) {
  struct Case {
    const char* name;
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // Schemes other than http and https, unparsable or empty addresses, a header value holding CR LF
  // (which would begin another header line), and blanks in a header name or method are all refused
  // as BadRequest with status 0.
  const Case cases[] = {
      {"ftp address", "GET", "ftp://" + peer_.HostPort() + "/file", {}},
      {"local file", "GET", "file:///etc/hostname", {}},
      {"not an address", "GET", "no address at all", {}},
      {"empty address", "GET", "", {}},
      {"header value with a line break", "GET", peer_.Url("/x"), {{"X-A", "1\r\nX-Injected: 2"}}},
      {"header name with a blank", "GET", peer_.Url("/x"), {{"X A", "1"}}},
      {"method with a blank", "GE T", peer_.Url("/x"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = Request(c.method, c.url);
    request.headers = c.headers;
    HttpResult result = HttpFetch(request);
    EXPECT_EQ(result.error, HttpError::BadRequest) << result.errorText;
    EXPECT_FALSE(result.errorText.empty());
    EXPECT_EQ(result.status, 0);
  }
  // No case reached the peer: each refusal happens before a connection is made.
  EXPECT_EQ(peer_.RequestCount(), 0u);
}

TEST_F(HttpClientTest, APortWithoutPeerIsAConnectError) {
  int port = 0;
  {
    // The port is taken from a peer that closes when it leaves this scope, so nothing listens
    // there afterwards.
    LoopbackPeer gone;
    port = gone.Port();
  }
  HttpResult result = HttpFetch(Request("GET", "http://127.0.0.1:" + std::to_string(port) + "/x"));
  EXPECT_EQ(result.error, HttpError::Connect);
  // The error text must contain the host that could not be reached.
  EXPECT_NE(result.errorText.find("127.0.0.1"), std::string::npos) << result.errorText;
}

TEST_F(HttpClientTest, AReplyAboveTheLimitIsRefused) {
  peer_.Route("GET", "/big", PeerReply{200, std::string(10000, 'x')});
  HttpRequest request = Request("GET", peer_.Url("/big"));
  // A limit of 4096 is below the 10000-byte body, so the result is TooLarge and no partial body is
  // returned.
  request.maxBodyBytes = 4096;
  HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.error, HttpError::TooLarge);
  EXPECT_TRUE(result.body.empty());
}

// A reply read into memory is capped where a service's answers end, counted
// as it unpacks: a packed stream of zeros the peer would send for ever stops
// there, with a text that says so. A download keeps its own, larger bound.
TEST_F(HttpClientTest, APackedReplyEndsWhereItUnpacksPastItsCap) {
  // With maxBodyBytes unset, a fetch is still capped at 16 MiB, which the error text calls 16 MB.
  EXPECT_FALSE(HttpRequest{}.maxBodyBytes.has_value());
  // Each MiB packs to the same bytes after a full flush: the peer repeats them
  // as long as the client reads.
  ZerosPacker packer;
  // The stream's opening bytes, sent once before the repeated part.
  const std::string gzipHead = packer.Next(0, Z_NO_FLUSH);
  // After a full flush each MiB starts from the same compressor state, so the next MiB packs to
  // identical bytes. The assertions check this, and the under-2000-byte size per MiB, before the
  // peer relies on them.
  const std::string mebibyte = packer.Next(std::size_t{1} << 20, Z_FULL_FLUSH);
  ASSERT_EQ(packer.Next(std::size_t{1} << 20, Z_FULL_FLUSH), mebibyte);
  ASSERT_LT(mebibyte.size(), 2000u);
  const std::string packed = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nConnection: close\r\n\r\n";
  const std::string plain = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  constexpr int kEndless = 65536;  // 64 GiB unpacked, 68 MB on the wire: the bound if nothing stops it
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  struct Case {
    const char* name;
    bool download;
    std::string first;
    std::string repeated;
    int times;
    HttpError error;
    const char* says;
    std::uint64_t kept;  // zeros in the body or the file
  };
  // Packed replies count unpacked bytes against the cap: 15 MiB passes while the endless stream
  // fails. Plain replies pass at exactly 16 MiB and fail at 16 MiB + 1, so the cap itself is
  // allowed. A 20 MiB packed download completes because downloads have a larger bound.
  const Case cases[] = {
      {"a packed list of 15 MiB", false, packed + ZerosPacker::Whole(15), "", 0, HttpError::None, "", 15 * kMiB},
      {"a packed reply without end", false, packed + gzipHead, mebibyte, kEndless, HttpError::TooLarge,
       "is larger than 16 MB once unpacked from gzip, the most this request takes", 0},
      {"a plain reply a byte over", false, plain + std::string(16 * kMiB + 1, '\0'), "", 0, HttpError::TooLarge,
       "is larger than 16 MB, the most this request takes", 0},
      {"a plain reply of just the cap", false, plain + std::string(16 * kMiB, '\0'), "", 0, HttpError::None, "",
       16 * kMiB},
      {"a packed download of 20 MiB", true, packed + ZerosPacker::Whole(20), "", 0, HttpError::None, "",
       20 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedPeer peer(c.first, c.repeated, std::chrono::milliseconds(0), c.times);
    const HttpRequest request = Request("GET", peer.Origin() + "/servlet/queryPIP?cateId=3");
    const fs::path target = folder_ / "reply.bin";
    // The same request goes down the download road or the fetch road, depending on the case.
    const HttpResult r = c.download ? HttpDownload(request, target) : HttpFetch(request);
    EXPECT_EQ(r.error, c.error) << r.errorText;
    EXPECT_NE(r.errorText.find(c.says), std::string::npos) << r.errorText;
    // For a download, the zeros are checked in the file if one is left; otherwise the fetched body
    // is checked, and it must be empty on failure.
    const std::string kept = c.download && fs::exists(target) ? TempFolder::Read(target) : r.body;
    EXPECT_EQ(kept.size(), c.kept);
    EXPECT_EQ(kept.find_first_not_of('\0'), std::string::npos);
    // The client hung up: the peer never got to the end of its stream.
    if (c.times > 0) {
      EXPECT_LT(peer.Sent(), c.times);
    }
    fs::remove(target);
  }
}

// Replies that break HTTP are refused with a text that says what the peer
// did, never as a redirection or as memory running out, on both roads, and a
// download leaves no file. Peers that would go on for ever stop on a count.
TEST_F(HttpClientTest, AHostileReplyIsRefusedNamingWhatThePeerDid) {
  // Created before the table so its origin can go into the redirect case's Location.
  PacedPeer noStatus("<html>no status line</html>\r\n", "", std::chrono::milliseconds(0), 0);
  const std::string head = "HTTP/1.1 200 OK\r\n";
  struct Case {
    const char* name;
    std::string first;
    std::string repeated;
    int times;
    HttpError error;
    const char* says;
  };
  // The 1 MB Location and the endless header line each break a per-line limit. The 1000-byte lines
  // repeated 1024 times stay under that limit but exceed 128 KB in total. A negative
  // Content-Length and an unknown transfer encoding are protocol errors, while a Location pointing
  // to a file is a redirect error.
  const Case cases[] = {
      {"an answer without a status line (HTTP/0.9)", "<html>no status line</html>\r\n", "", 0, HttpError::Protocol,
       "answered without a valid HTTP status line"},
      {"a status line that is not one", "HTTP/1.1 abc\r\n\r\n", "", 0, HttpError::Protocol,
       "answered without a valid HTTP status line"},
      {"a redirection to a server that answers without one",
       "HTTP/1.1 302 Found\r\nLocation: " + noStatus.Origin() + "/list\r\nContent-Length: 0\r\n\r\n", "", 0,
       HttpError::Protocol, "answered without a valid HTTP status line"},
      {"a 1 MB Location", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/" + std::string(1 << 20, 'a') + "\r\n\r\n",
       "", 0, HttpError::Protocol, "sent a header line that was too long"},
      {"a header line that never ends", head + "X-Note: ", std::string(4096, 'n'), 1024, HttpError::Protocol,
       "sent a header line that was too long"},
      {"header lines without end", head, "X-Pad: " + std::string(1000, 'p') + "\r\n", 1024, HttpError::Protocol,
       "sent more than 128 KB of header lines"},
      {"a negative length", head + "Content-Length: -5\r\n\r\nhello", "", 0, HttpError::Protocol,
       "sent a reply that is not valid HTTP"},
      {"an encoding that does not exist", head + "Transfer-Encoding: zork\r\n\r\nhello", "", 0, HttpError::Protocol,
       "sent the reply in an encoding that cannot be read"},
      {"a redirection to a local file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n", "", 0,
       HttpError::Redirect, "Redirected to an address that is not http or https"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedPeer peer(c.first, c.repeated, std::chrono::milliseconds(0), c.times);
    const HttpRequest request = Request("GET", peer.Origin() + "/servlet/queryPIP?cateId=3");
    const HttpResult fetched = HttpFetch(request);
    EXPECT_EQ(fetched.error, c.error) << fetched.errorText;
    EXPECT_NE(fetched.errorText.find(c.says), std::string::npos) << fetched.errorText;
    EXPECT_TRUE(fetched.body.empty());
    // Every case runs on both roads, and the download must leave the folder empty, with no
    // temporary file either.
    const HttpResult downloaded = HttpDownload(request, folder_ / "list.xml");
    EXPECT_EQ(downloaded.error, c.error) << downloaded.errorText;
    EXPECT_NE(downloaded.errorText.find(c.says), std::string::npos) << downloaded.errorText;
    EXPECT_EQ(FilesIn(folder_.path()), std::vector<std::string>{});
  }
}

TEST_F(HttpClientTest, ASlowReplyIsCancelledByAFlagFromAnotherThread) {
  PeerReply slow{200, "too late"};
  // The peer holds back its reply, so only the flag can end the call. With totalTimeout at zero,
  // the outcome must still be Cancelled and not TimedOut.
  slow.hold = PeerReply::Hold::BeforeReply;
  peer_.Route("GET", "/slow", slow);
  std::atomic<bool> cancel{false};
  HttpRequest request = Request("GET", peer_.Url("/slow"));
  request.cancel = &cancel;
  request.totalTimeout = std::chrono::milliseconds(0);
  std::atomic<int> progressCalls{0};
  // Must be called at least once while the reply is held back, even though no body has arrived.
  request.progress = [&](std::uint64_t, std::uint64_t) { ++progressCalls; };
  HttpResult result;
  std::thread worker([&] { result = HttpFetch(request); });
  // The flag is raised only once the peer holds the request, so it is known to have been sent and
  // to be waiting.
  ASSERT_TRUE(peer_.WaitUntilHeld(1));
  cancel = true;
  worker.join();  // the hold would keep a client that ignores the flag for kWaitLimit
  EXPECT_EQ(result.error, HttpError::Cancelled);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.body.empty());
  EXPECT_GT(progressCalls.load(), 0);

  // A flag that is already set sends nothing.
  HttpResult early = HttpFetch(request);
  EXPECT_EQ(early.error, HttpError::Cancelled);
  // The count is still 1, from the first call only.
  EXPECT_EQ(peer_.RequestCount(), 1u);
}

TEST_F(HttpClientTest, ASilentPeerTimesOut) {
  PeerReply silent{200, "too late"};
  silent.hold = PeerReply::Hold::BeforeReply;
  peer_.Route("GET", "/silent", silent);
  HttpRequest request = Request("GET", peer_.Url("/silent"));
  // A 100 ms total bound against a peer that never replies ends as TimedOut with status 0 and an
  // error text.
  request.totalTimeout = std::chrono::milliseconds(100);
  HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.error, HttpError::TimedOut) << result.errorText;
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.errorText.empty());
}

// A peer that keeps sending slowly is waited for as long as it sends; a peer
// that stops sending is given up after the idle limit, also mid-body. Only a
// reply read into memory has a total bound by default.
TEST_F(HttpClientTest, DownloadsEndOnSilenceNotOnDuration) {
  // 30 × 64 = 1920 bytes, sent 64 bytes every 20 ms, take about 600 ms in all.
  const std::string content = BinaryPattern(30 * 64);
  PeerReply slow{200, content, "application/zip"};
  slow.trickleBytes = 64;
  slow.trickleStep = std::chrono::milliseconds(20);
  peer_.Route("GET", "/slow.zip", slow);
  PeerReply stalls{200, content, "application/zip"};
  stalls.hold = PeerReply::Hold::AfterPart;
  stalls.partBytes = 100;
  peer_.Route("GET", "/stalls.zip", stalls);
  PeerReply silent{200, content};
  silent.hold = PeerReply::Hold::BeforeReply;
  peer_.Route("GET", "/silent", silent);

  EXPECT_FALSE(HttpRequest{}.totalTimeout.has_value());
  // By default a request has no total bound, 10 s to connect and 15 s of allowed silence.
  EXPECT_EQ(HttpRequest{}.connectTimeout, std::chrono::seconds(10));
  EXPECT_EQ(HttpRequest{}.idleTimeout, std::chrono::seconds(15));

  // The whole slow body takes longer than this bound, each step far less.
  constexpr std::chrono::milliseconds kShort{250};
  constexpr std::chrono::milliseconds kIdle{2000};
  HttpRequest download = Request("GET", peer_.Url("/slow.zip"));
  download.idleTimeout = kIdle;
  const HttpResult done = HttpDownload(download, folder_ / "slow.zip");
  ASSERT_TRUE(done.Ok()) << done.errorText;
  EXPECT_EQ(TempFolder::Read(folder_ / "slow.zip"), content);

  // The same request with a 250 ms total bound fails as TimedOut when fetched.
  HttpRequest bounded = download;
  bounded.totalTimeout = kShort;
  EXPECT_EQ(HttpFetch(bounded).error, HttpError::TimedOut);

  struct Case {
    const char* name;
    std::string path;
  };
  // Both stalls must end after the 250 ms idle limit with a "No data" text and leave no file, and
  // the same request must also time out as a fetch.
  for (const Case& c : {Case{"silent before the reply", "/silent"}, Case{"silent mid-body", "/stalls.zip"}}) {
    SCOPED_TRACE(c.name);
    HttpRequest request = Request("GET", peer_.Url(c.path));
    request.idleTimeout = kShort;
    const HttpResult r = HttpDownload(request, folder_ / "stalled.bin");
    EXPECT_EQ(r.error, HttpError::TimedOut) << r.errorText;
    EXPECT_NE(r.errorText.find("No data"), std::string::npos) << r.errorText;
    EXPECT_FALSE(fs::exists(folder_ / "stalled.bin"));
    const HttpResult fetched = HttpFetch(request);
    EXPECT_EQ(fetched.error, HttpError::TimedOut) << fetched.errorText;
  }
  // Only the completed slow download remains in the folder.
  EXPECT_EQ(FilesIn(folder_.path()), std::vector<std::string>{"slow.zip"});
}

// Hostile peers that keep a connection busy without delivering: interim
// replies or header lines without end, or a body a byte at a time. Only body
// bytes count as life, and a transfer under the rate floor for a whole window
// ends; a download slow but above the floor completes.
TEST_F(HttpClientTest, OnlyBodyBytesAboveTheRateFloorKeepATransferAlive) {
  EXPECT_EQ(HttpRequest{}.minBytesPerSecond, 100u);
  EXPECT_EQ(HttpRequest{}.rateWindow, std::chrono::seconds(60));
  constexpr std::chrono::milliseconds kPace{40};
  constexpr int kTimes = 250;  // ten seconds of pacing: the limits below must end it far sooner
  struct Case {
    const char* name;
    std::string first;
    std::string repeated;
    const char* says;
  };
  // Interim 100 replies and endless header lines deliver no body bytes, so the idle limit ends
  // them despite steady traffic. One byte every 40 ms is 25 bytes a second, below the floor of
  // 100, so the rate window ends that case.
  const Case cases[] = {
      {"interim replies", "", "HTTP/1.1 100 Continue\r\n\r\n", "No data"},
      {"header lines", "HTTP/1.1 200 OK\r\n", "X-Pad: 1\r\n", "No data"},
      {"a byte now and then", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x", "bytes a second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedPeer peer(c.first, c.repeated, kPace, kTimes);
    HttpRequest request = Request("GET", peer.Origin() + "/sounds/rain.wav");
    // A 400 ms idle limit and a 600 ms window must end each case within the 3 seconds checked,
    // long before the 250 × 40 ms = 10 s of pacing.
    request.idleTimeout = std::chrono::milliseconds(400);
    request.minBytesPerSecond = 100;
    request.rateWindow = std::chrono::milliseconds(600);
    const auto start = std::chrono::steady_clock::now();
    const HttpResult r = HttpDownload(request, folder_ / "rain.wav");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(r.error, HttpError::TimedOut) << r.errorText;
    EXPECT_NE(r.errorText.find(c.says), std::string::npos) << r.errorText;
    // The peer did send, so the limits ended the transfer while it was still being paced.
    EXPECT_GT(peer.Sent(), 0);
    EXPECT_EQ(FilesIn(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(HttpFetch(request).error, HttpError::TimedOut);
  }

  // A hundred bytes every 40 ms (2,500 a second) lasts longer than the window,
  // far enough above the floor that a loaded machine's late peer still passes.
  const std::string chunk(100, 'r');
  // Thirty chunks of 100 bytes match the announced 3000. The transfer takes about 30 × 40 ms = 1.2
  // s, four times the 300 ms window.
  PacedPeer steady("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n", chunk, kPace, 30);
  HttpRequest request = Request("GET", steady.Origin() + "/sounds/rain.wav");
  request.idleTimeout = std::chrono::milliseconds(400);
  request.minBytesPerSecond = 100;
  request.rateWindow = std::chrono::milliseconds(300);
  const HttpResult done = HttpDownload(request, folder_ / "rain.wav");
  ASSERT_TRUE(done.Ok()) << done.errorText;
  std::string whole;
  for (int i = 0; i < 30; ++i) whole += chunk;
  EXPECT_EQ(TempFolder::Read(folder_ / "rain.wav"), whole);
}

TEST_F(HttpClientTest, ADownloadIsRenamedIntoPlaceWhenComplete) {
  // 300000 bytes replace an existing file, and progress must never go backwards.
  const std::string content = BinaryPattern(300000);
  peer_.Route("GET", "/files/clip.png", PeerReply{200, content, "image/png"});
  const fs::path target = folder_ / "clip.png";
  TempFolder::Write(target, "an older copy");
  HttpRequest request = Request("GET", peer_.Url("/files/clip.png"));
  std::uint64_t lastReceived = 0, lastExpected = 0;
  request.progress = [&](std::uint64_t received, std::uint64_t expected) {
    EXPECT_GE(received, lastReceived);
    lastReceived = received;
    lastExpected = expected;
  };
  HttpResult result = HttpDownload(request, target);
  ASSERT_TRUE(result.Ok()) << result.errorText;
  EXPECT_TRUE(result.body.empty());
  EXPECT_EQ(TempFolder::Read(target), content);
  // Only clip.png is left: no temporary file stays beside it.
  EXPECT_EQ(FilesIn(folder_.path()), std::vector<std::string>{"clip.png"});
  EXPECT_EQ(lastReceived, content.size());
  EXPECT_EQ(lastExpected, content.size());

  // An empty body is a file too.
  peer_.Route("GET", "/files/empty.txt", PeerReply{200, ""});
  // Downloading an empty body still creates the target file with size 0.
  ASSERT_TRUE(HttpDownload(Request("GET", peer_.Url("/files/empty.txt")), folder_ / "empty.txt").Ok());
  EXPECT_TRUE(fs::exists(folder_ / "empty.txt"));
  EXPECT_EQ(fs::file_size(folder_ / "empty.txt"), 0u);
}

TEST_F(HttpClientTest, AFailedDownloadLeavesNoFileAndKeepsAnOlderOne) {
  PeerReply truncated{200, BinaryPattern(50000)};
  truncated.dropAfter = 20000;
  peer_.Route("GET", "/missing", PeerReply{404, "not found"});
  peer_.Route("GET", "/broken", PeerReply{500, "server error"});
  peer_.Route("GET", "/truncated", truncated);
  peer_.Route("GET", "/big", PeerReply{200, std::string(45000, 'x')});
  peer_.Route("GET", "/loop", PeerReply{302, "", "text/plain", {{"Location", peer_.Url("/loop")}}});
  struct Case {
    const char* name;
    std::string path;
    bool olderCopy;
    HttpError error;
    long status;
  };
  // A maxBodyBytes of 40000 turns the 45000-byte body into TooLarge. Dropping after 20000 of 50000
  // bytes gives Transfer with status 200, and too many redirects report the last status, 302. In
  // each case an older file stays as it was and no new file appears.
  const Case cases[] = {
      {"404", "/missing", false, HttpError::Status, 404},
      {"500 over an older copy", "/broken", true, HttpError::Status, 500},
      {"connection closed early", "/truncated", false, HttpError::Transfer, 200},
      {"closed early over an older copy", "/truncated", true, HttpError::Transfer, 200},
      {"too large", "/big", true, HttpError::TooLarge, 200},
      {"too many redirections", "/loop", false, HttpError::Redirect, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder so leftovers from one case cannot be mistaken for another's.
    TempFolder folder;
    const fs::path target = folder / "file.bin";
    if (c.olderCopy) TempFolder::Write(target, "older");
    HttpRequest request = Request("GET", peer_.Url(c.path));
    request.maxBodyBytes = 40000;
    HttpResult result = HttpDownload(request, target);
    EXPECT_EQ(result.error, c.error) << result.errorText;
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.errorText.empty());
    if (c.olderCopy) {
      EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"file.bin"});
      EXPECT_EQ(TempFolder::Read(target), "older");
    } else {
      EXPECT_TRUE(FilesIn(folder.path()).empty());
    }
  }
}

TEST_F(HttpClientTest, ADownloadKeepsOnlyTheAnnouncedSizeAndCanRefuseToReplace) {
  peer_.Route("GET", "/files/clip.bin", PeerReply{200, "0123456789"});
  struct Case {
    const char* name;
    std::uint64_t expectedBytes;
    bool keepExisting;
    const char* existing;  // a file already at the target, or null
    HttpError error;
    std::string content;  // at the target afterwards; empty for none
  };
  // An expectedBytes of 0 checks nothing; any other value must match the 10-byte body, so 11 and 4
  // both fail as Transfer. With keepExisting, an existing file is a File error and is left
  // untouched, while a new name still downloads.
  const Case cases[] = {
      {"matching size", 10, false, nullptr, HttpError::None, "0123456789"},
      {"shorter than announced", 11, false, nullptr, HttpError::Transfer, ""},
      {"longer than announced, older copy kept", 4, false, "older", HttpError::Transfer, "older"},
      {"new name, not replacing", 0, true, nullptr, HttpError::None, "0123456789"},
      {"existing name, not replacing", 0, true, "someone else's", HttpError::File, "someone else's"},
      {"existing name, replacing", 0, false, "older", HttpError::None, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path target = folder / "clip.bin";
    if (c.existing) TempFolder::Write(target, c.existing);
    HttpRequest request = Request("GET", peer_.Url("/files/clip.bin"));
    request.expectedBytes = c.expectedBytes;
    request.keepExisting = c.keepExisting;
    const HttpResult result = HttpDownload(request, target);
    EXPECT_EQ(result.error, c.error) << result.errorText;
    if (c.content.empty()) {
      EXPECT_TRUE(FilesIn(folder.path()).empty());
    } else {
      EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"clip.bin"});
      EXPECT_EQ(TempFolder::Read(target), c.content);
    }
  }
}

TEST_F(HttpClientTest, ADownloadCancelledFromAnotherThreadLeavesNoFile) {
  PeerReply halfway{200, BinaryPattern(64000), "application/octet-stream"};
  halfway.hold = PeerReply::Hold::AfterPart;
  halfway.partBytes = 16000;
  peer_.Route("GET", "/files/big.bin", halfway);
  std::atomic<bool> cancel{false};
  std::promise<void> firstBytes;
  bool signalled = false;
  HttpRequest request = Request("GET", peer_.Url("/files/big.bin"));
  request.cancel = &cancel;
  request.progress = [&](std::uint64_t received, std::uint64_t) {
    // The flag makes set_value run once, since a second call on the same promise throws.
    if (received > 0 && !signalled) {
      signalled = true;
      firstBytes.set_value();
    }
  };
  const fs::path target = folder_ / "big.bin";
  HttpResult result;
  std::thread worker([&] { result = HttpDownload(request, target); });
  ASSERT_TRUE(peer_.WaitUntilHeld(1));
  // The part is on disk in the temporary file before the flag goes up.
  ASSERT_EQ(firstBytes.get_future().wait_for(LoopbackPeer::kWaitLimit), std::future_status::ready);
  // Mid-download the only file present is the temporary one, and after cancelling no file is left
  // at all.
  EXPECT_EQ(FilesIn(folder_.path()).size(), 1u);
  cancel = true;
  worker.join();
  EXPECT_EQ(result.error, HttpError::Cancelled);
  EXPECT_TRUE(FilesIn(folder_.path()).empty());
}

TEST_F(HttpClientTest, ADownloadIntoAMissingFolderFailsWithoutTraffic) {
  peer_.Route("GET", "/f", PeerReply{200, "data"});
  // The target's folder does not exist, so the call fails as File before connecting, and the error
  // text names the folder.
  HttpResult result = HttpDownload(Request("GET", peer_.Url("/f")), folder_ / "no such folder" / "f");
  EXPECT_EQ(result.error, HttpError::File);
  EXPECT_NE(result.errorText.find("no such folder"), std::string::npos) << result.errorText;
  EXPECT_EQ(peer_.RequestCount(), 0u);
}

}  // namespace
