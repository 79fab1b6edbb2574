// Where a request may be redirected: never from https to plain http, and not
// at all when the request says so (a form that carries a password).

#include <gtest/gtest.h>

#include "test_support/files/temp_folder.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/test_authority.h"

namespace {

using host_sdk::HttpError;
using host_sdk::HttpRequest;
using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using qv::test::TempFolder;
using host_sdk::test::TestAuthority;

// Each test gets three peers. secure and secureOther serve TLS with certificates from one
// authority, whose PEM the constructor installs as the process-wide extra CA. plain serves http.
// Both secureOther and plain answer GET and POST on /landing, so a followed redirect always has
// somewhere to land.
class RedirectPolicyTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so authority exists before secure and secureOther are
  // given certificates from it in this initializer list.
  RedirectPolicyTest() : secure(authority.Issue()), secureOther(authority.Issue()) {
    authority.WritePem(folder / "ca.pem");
    host_sdk::SetHttpExtraCaFile(folder / "ca.pem");
    for (LoopbackPeer* peer : {&plain, &secureOther}) peer->Route("GET", "/landing", PeerReply(200, "landed"));
    for (LoopbackPeer* peer : {&plain, &secureOther}) peer->Route("POST", "/landing", PeerReply(200, "landed"));
  }
  // Clears the process-wide CA so later tests do not inherit this fixture's authority.
  ~RedirectPolicyTest() override { host_sdk::SetHttpExtraCaFile({}); }

  // Builds a redirect reply with an empty body and status as given, whose only header is Location.
  static PeerReply MoveTo(int status, const std::string& where) {
    return PeerReply(status, "", "text/plain", {{"Location", where}});
  }

  TempFolder folder;
  TestAuthority authority;
  LoopbackPeer secure;
  LoopbackPeer secureOther;
  LoopbackPeer plain;
};

TEST_F(RedirectPolicyTest, HttpsIsNeverFollowedToPlainHttp) {
  struct Case {
    const char* name;
    int status;
    std::string method;
    bool toPlain;
    HttpError error;
  };
  const Case cases[] = {
      {"GET 302 to http", 302, "GET", true, HttpError::Redirect},
      {"GET 301 to http", 301, "GET", true, HttpError::Redirect},
      {"POST 307 to http", 307, "POST", true, HttpError::Redirect},
      {"GET 302 to another https peer", 302, "GET", false, HttpError::None},
      {"POST 307 to another https peer", 307, "POST", false, HttpError::None},
  };
  // The /start route on secure reads status and where on every request, so setting them per case
  // changes the redirect without routing again.
  host_sdk::test::PeerShared<int> status{0};
  host_sdk::test::PeerShared<std::string> where;
  for (const char* method : {"GET", "POST"})
    secure.Route(method, "/start", [&](const auto&) { return MoveTo(status.Get(), where.Get()); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    status = c.status;
    where = (c.toPlain ? plain : secureOther).Url("/landing");
    HttpRequest request;
    request.method = c.method;
    request.url = secure.Url("/start");
    request.body = "a=1";
    const auto result = host_sdk::HttpFetch(request);
    EXPECT_EQ(result.error, c.error) << result.errorText;
    if (c.error == HttpError::None) {
      EXPECT_EQ(result.body, "landed");
    }
  }
  // Only the two https-to-https cases reach secureOther, which gives 2. plain gets nothing because
  // each redirect to it is refused before any request is sent.
  EXPECT_EQ(plain.RequestCount(), 0u);
  EXPECT_EQ(secureOther.RequestCount(), 2u);

  // A download is held to the same rule and leaves no file.
  secure.Route("GET", "/file", MoveTo(302, plain.Url("/landing")));
  HttpRequest download;
  download.url = secure.Url("/file");
  // HttpDownload must also report Redirect; the target file must then not exist.
  EXPECT_EQ(host_sdk::HttpDownload(download, folder / "file.bin").error, HttpError::Redirect);
  EXPECT_FALSE(std::filesystem::exists(folder / "file.bin"));
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(RedirectPolicyTest, ARequestWithoutRedirectionsStopsAtTheFirstOne) {
  secure.Route("POST", "/start", MoveTo(307, secureOther.Url("/landing")));
  HttpRequest request;
  request.method = "POST";
  request.url = secure.Url("/start");
  request.body = "Passwd=secret";
  // With no redirects allowed, the 307 itself ends the fetch: the password body is never re-sent
  // to secureOther and no body comes back.
  request.maxRedirects = 0;
  const auto result = host_sdk::HttpFetch(request);
  EXPECT_EQ(result.error, HttpError::Redirect);
  EXPECT_TRUE(result.body.empty());
  EXPECT_EQ(secureOther.RequestCount(), 0u);
  // Plain http to plain http is still followed where the request allows it.
  plain.Route("GET", "/start", MoveTo(302, plain.Url("/landing")));
  HttpRequest open;
  open.url = plain.Url("/start");
  EXPECT_EQ(host_sdk::HttpFetch(open).body, "landed");
}

}  // namespace
