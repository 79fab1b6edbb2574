/*
 * Tests the update client's building blocks. These are the version comparison, the parsing of the
 * update document, the file digest, and an HTTPS fetch against a local peer that serves a test
 * certificate authority. RunUpdateCheck combines a fetch, the parse and the comparison into a
 * single result. HttpsGet streams the body to a sink and reports progress, and it accepts a cancel
 * token. Failures come out as HttpsError from the low-level calls, while the check itself swallows
 * them and returns a result that offers nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "editor/core/update_client.h"
#include "support/https_peer.h"

namespace qv::test {
namespace {

// The current version is compared as text, character by character. For example, "3.0.30" beats
// "3.0.3" by being longer with the same prefix. "3.0.10" loses because '1' sorts below '3' at the
// fifth character, and "10.0" loses at the first. An empty offer is never newer.
TEST(UpdateVersion, ComparesAsOrdinalText) {
  struct Case {
    const char* offered;
    bool newer;
  } const cases[] = {
      {"3.0.3", false}, {"3.0.30", true}, {"3.1", true},  {"3.0.4", true},
      {"3.0.10", false}, {"10.0", false}, {"3.0.2", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.offered), c.newer) << c.offered;
}

// Members are read in a fixed order: version, download_url, checksum, user, password,
// announcement. Reading stops at the first member that is absent or not a string. In "user not a
// string", only the first three count. Unknown extra members are ignored.
TEST(UpdateDocumentParse, ReadsMembersInOrderUntilTheFirstMissingOne) {
  struct Case {
    const char* name;
    const char* text;
    bool complete;
    int membersRead;
  } const cases[] = {
      {"complete",
       R"({"version":"3.1","download_url":"https://h/i.exe","checksum":"ab","user":"u","password":"p",)"
       R"("announcement":"line 1\nline 2","extra":1})",
       true, 6},
      {"no announcement", R"({"version":"3.1","download_url":"d","checksum":"c","user":"u","password":"p"})", false,
       5},
      {"user not a string", R"({"version":"3.1","download_url":"d","checksum":"c","user":7,"password":"p"})", false,
       3},
      {"array", R"([{"version":"3.1"}])", false, 0},
      {"not JSON", "<html>503</html>", false, 0},
      {"empty", "", false, 0},
  };
  for (const Case& c : cases) {
    UpdateDocument doc;
    EXPECT_EQ(ParseUpdateDocument(c.text, doc), c.complete) << c.name;
    EXPECT_EQ(doc.membersRead, c.membersRead) << c.name;
  }
  UpdateDocument doc;
  ASSERT_TRUE(ParseUpdateDocument(cases[0].text, doc));
  EXPECT_EQ(doc.version, "3.1");
  EXPECT_EQ(doc.download_url, "https://h/i.exe");
  EXPECT_EQ(doc.user, "u");
  EXPECT_EQ(doc.password, "p");
  EXPECT_EQ(doc.announcement, "line 1\nline 2");
  // The same `doc` is reused. Members read before the gap are replaced, and the missing
  // announcement comes back empty rather than keeping the previous parse's value.
  ASSERT_FALSE(ParseUpdateDocument(cases[1].text, doc));
  EXPECT_EQ(doc.user, "u");
  EXPECT_EQ(doc.password, "p");
  EXPECT_EQ(doc.announcement, "");
}

// The file is named after the process id, so parallel test processes do not collide.
TEST(UpdateChecksum, DigestsTheFileAndComparesIgnoringCase) {
  const auto file = std::filesystem::temp_directory_path() / ("qv-sha-" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << "abc";
  const std::string digest = ComputeFileSHA256(file);
  std::filesystem::remove(file);
  EXPECT_EQ(digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(DigestsMatch(digest, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  // A prefix of a digest does not match, and empty digests never match each other.
  EXPECT_FALSE(DigestsMatch(digest, digest.substr(1)));
  EXPECT_FALSE(DigestsMatch("", ""));
  // The file was removed above, so digesting it now throws instead of returning an empty digest.
  EXPECT_THROW(ComputeFileSHA256(file), std::runtime_error);
}

class HttpsClientTest : public ::testing::Test {
 protected:
  // Returns options that trust only the test authority. The timeout can be shortened where a
  // silent peer must fail quickly.
  HttpsOptions Trusting(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
    HttpsOptions o;
    o.readTimeout = timeout;
    o.caFile = TestCertificates::Get().caFile.string();
    return o;
  }
  HttpsPeer peer;
};

TEST_F(HttpsClientTest, CheckReadsTheDocumentOverVerifiedTls) {
  const std::string body =
      R"({"version":"3.0.30","download_url":"https://x/i.exe","checksum":"c","user":"ann","password":"d",)"
      R"("announcement":"new"})";
  peer.Serve("/new.json", PeerResponse::Ok(body));
  peer.Serve("/old.json", PeerResponse::Ok(R"({"version":"3.0.10","download_url":"d","checksum":"c","user":"bob",)"
                                           R"("password":"e","announcement":"a"})"));

  // "3.0.30" is newer than the current version, so the check reports an offer along with the
  // parsed document.
  UpdateCheckResult newer = RunUpdateCheck(peer.Url("/new.json"), Trusting());
  EXPECT_TRUE(newer.newer);
  EXPECT_EQ(newer.doc.version, "3.0.30");
  EXPECT_EQ(newer.doc.user, "ann");
  EXPECT_FALSE(newer.tlsUnavailable);

  // An older version is still fully parsed. Only the `newer` flag differs.
  UpdateCheckResult older = RunUpdateCheck(peer.Url("/old.json"), Trusting());
  EXPECT_FALSE(older.newer);
  EXPECT_EQ(older.doc.membersRead, 6);
  EXPECT_EQ(older.doc.user, "bob");
}

TEST_F(HttpsClientTest, RefusesWhatItCannotTrustOrMustNotFollow) {
  peer.Serve("/doc", PeerResponse::Ok("{}"));
  peer.Serve("/moved", PeerResponse::Status(302, "Found", "moved", {{"Location", "/doc"}}));
  peer.Serve("/missing", PeerResponse::Status(404, "Not Found", "nothing here"));

  // Another authority's certificate file makes the peer's chain unverifiable.
  HttpsOptions otherAuthority = Trusting();
  otherAuthority.caFile = TestCertificates::Get().otherCaFile.string();
  struct Case {
    const char* name;
    std::string url;
    HttpsOptions options;
    // Only a substring is matched, because the full text depends on the TLS library.
    const char* error;  // a part of the message
  } const cases[] = {
      {"certificate from another authority", peer.Url("/doc"), otherAuthority, "certificate"},
      {"certificate for another host name", peer.Url("/doc", "localhost"), Trusting(), "SSL"},
      {"plain http", "http://127.0.0.1:1/doc", Trusting(), "Only https"},
      {"redirect", peer.Url("/moved"), Trusting(), "HTTP 302"},
      {"not found", peer.Url("/missing"), Trusting(), "HTTP 404"},
  };
  // Each case must throw. Returning any text means a connection or response that should have been
  // refused was accepted.
  for (const Case& c : cases) {
    try {
      const std::string text = HttpsGetText(c.url, c.options);
      ADD_FAILURE() << c.name << ": got " << text;
    } catch (const HttpsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // The redirect's target was never asked for, and nothing was fetched over
  // the connections that failed verification.
  EXPECT_EQ(peer.Requests("/doc"), 0);
  // The redirect itself was requested exactly once.
  EXPECT_EQ(peer.Requests("/moved"), 1);
}

TEST_F(HttpsClientTest, ASilentPeerTimesOut) {
  peer.Serve("/slow", PeerResponse::Silent());
  try {
    HttpsGetText(peer.Url("/slow"), Trusting(std::chrono::milliseconds(200)));
    ADD_FAILURE() << "no time-out";
  } catch (const HttpsError& e) {
    EXPECT_STREQ(e.what(), "Read timed out");
  }
  // The silent check ends quietly.
  const UpdateCheckResult r = RunUpdateCheck(peer.Url("/slow"), Trusting(std::chrono::milliseconds(200)));
  EXPECT_FALSE(r.newer);
  EXPECT_EQ(r.doc.membersRead, 0);
  EXPECT_FALSE(r.tlsUnavailable);
}

TEST_F(HttpsClientTest, CancelStopsAWaitingTransfer) {
  peer.Serve("/slow", PeerResponse::Silent());
  TransferCancel cancel;
  std::string error;
  // The transfer blocks on another thread with a one-hour timeout, so only the cancel can end it
  // within the test.
  std::thread worker([&] {
    try {
      HttpsGet(peer.Url("/slow"), Trusting(std::chrono::hours(1)), [](const char*, std::size_t) { return true; }, {},
               &cancel);
    } catch (const HttpsError& e) {
      error = e.what();
    }
  });
  // Cancelling only after the peer has seen the request proves that a transfer already waiting is
  // interrupted.
  peer.WaitForRequests("/slow", 1);
  cancel.Cancel();
  worker.join();
  EXPECT_EQ(error, "Operation cancelled");
}

TEST_F(HttpsClientTest, ProgressFollowsTheBodyUpToTheAnnouncedLength) {
  std::string big(300000, 'x');
  // A repeating alphabet fills the body, so chunks that are lost, doubled or reordered would show
  // up in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  peer.Serve("/big", PeerResponse::Ok(big));
  std::string received;
  std::uint64_t last = 0;
  std::uint64_t length = 0;
  bool increasing = true;
  HttpsGet(
      peer.Url("/big"), Trusting(),
      [&](const char* d, std::size_t n) {
        received.append(d, n);
        return true;
      },
      [&](std::uint64_t count, std::uint64_t total) {
        // Each progress report must exceed the one before, and the last must equal the body size.
        // `total` carries the length the response announced.
        increasing = increasing && count > last;
        last = count;
        length = total;
      });
  EXPECT_EQ(received, big);
  EXPECT_TRUE(increasing);
  EXPECT_EQ(last, big.size());
  EXPECT_EQ(length, big.size());

  // A sink that cannot write stops the transfer.
  EXPECT_THROW(HttpsGet(peer.Url("/big"), Trusting(), [](const char*, std::size_t) { return false; }), HttpsError);
}

}  // namespace
}  // namespace qv::test
