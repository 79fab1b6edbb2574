/*
 * Checks that HttpFetch accepts a TLS peer on the loopback address only when the certificate was
 * issued by the authority in the file passed to SetHttpExtraCaFile, and only when the certificate
 * names 127.0.0.1. Each table case builds a fresh LoopbackPeer whose certificate comes from one of
 * two TestAuthority objects. It then points the extra CA setting at one of the two written PEM
 * files, at a file that is never written, or at nothing, and fetches /secure. The setting is
 * process-wide, so TearDown clears it to keep the last case's file from reaching other tests.
 */
#include <gtest/gtest.h>

#include "test_support/files/temp_folder.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/test_authority.h"

namespace {

using host_sdk::HttpError;
using host_sdk::HttpFetch;
using host_sdk::HttpRequest;
using host_sdk::HttpResult;
using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using qv::test::TempFolder;
using host_sdk::test::TestAuthority;

class HttpsTest : public ::testing::Test {
 protected:
  void TearDown() override { host_sdk::SetHttpExtraCaFile({}); }
};

TEST_F(HttpsTest, APeerIsTrustedOnlyWithItsAuthorityAndForItsName) {
  TempFolder folder;
  const TestAuthority authority("Loopback Test Authority");
  const TestAuthority stranger("Some Other Authority");
  authority.WritePem(folder / "authority.pem");
  stranger.WritePem(folder / "stranger.pem");
  // Missing names a file that is never written into the folder, so loading the extra CA must fail.
  enum class Ca { None, Authority, Stranger, Missing };
  struct Case {
    const char* name;
    const TestAuthority& issuer;
    std::string altNames;
    Ca extraCa;
    HttpError error;
  };
  const Case cases[] = {
      {"signed by the extra authority", authority, "IP:127.0.0.1", Ca::Authority, HttpError::None},
      {"no extra authority", authority, "IP:127.0.0.1", Ca::None, HttpError::Tls},
      {"another authority given", authority, "IP:127.0.0.1", Ca::Stranger, HttpError::Tls},
      {"certificate for another name", authority, "DNS:elsewhere.invalid", Ca::Authority, HttpError::Tls},
      {"certificate from an unknown authority", stranger, "IP:127.0.0.1", Ca::Authority, HttpError::Tls},
      {"extra authority file missing", authority, "IP:127.0.0.1", Ca::Missing, HttpError::Tls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer(c.issuer.Issue(c.altNames));
    peer.Route("GET", "/secure", PeerReply{200, "secret page"});
    switch (c.extraCa) {
      case Ca::None: host_sdk::SetHttpExtraCaFile({}); break;
      case Ca::Authority: host_sdk::SetHttpExtraCaFile(folder / "authority.pem"); break;
      case Ca::Stranger: host_sdk::SetHttpExtraCaFile(folder / "stranger.pem"); break;
      case Ca::Missing: host_sdk::SetHttpExtraCaFile(folder / "missing.pem"); break;
    }
    HttpRequest request;
    request.url = peer.Url("/secure");
    // Guards that the URL really is https on the loopback IP, so a passing case cannot come from a
    // plain http fetch.
    ASSERT_EQ(request.url.rfind("https://127.0.0.1:", 0), 0u);
    HttpResult result = HttpFetch(request);
    EXPECT_EQ(result.error, c.error) << result.errorText;
    if (c.error == HttpError::None) {
      EXPECT_EQ(result.status, 200);
      EXPECT_EQ(result.body, "secret page");
      EXPECT_EQ(peer.RequestCount(), 1u);
    } else {
      EXPECT_TRUE(result.body.empty());
      EXPECT_FALSE(result.errorText.empty());
      // Refused in the handshake: the request itself never went out.
      EXPECT_EQ(peer.RequestCount(), 0u);
    }
    // When the CA file cannot be loaded, the error text must name that file.
    if (c.extraCa == Ca::Missing) {
      EXPECT_NE(result.errorText.find("missing.pem"), std::string::npos) << result.errorText;
    }
  }
}

}  // namespace
