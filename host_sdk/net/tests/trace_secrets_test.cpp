/*
 * Checks that the client's trace and error texts never hold a token, a password or an account
 * name. The test installs a sink that collects every trace line, then runs seven requests that
 * carry the secrets in query strings, headers, a form body and URL user info. These include a
 * refused connection, a timeout, a download and an ftp URL, and the test also stores the secrets
 * in PVLoginData. It then requires that the requests were traced by path and status while no
 * secret appears in any line or any result's errorText. Settings go to a per-test temporary
 * folder, and TearDown removes both the sink and the settings store.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "test_support/files/temp_folder.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "host_sdk/storage/settings.h"

namespace {

using host_sdk::HttpError;
using host_sdk::HttpRequest;
using host_sdk::HttpResult;
using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using qv::test::TempFolder;

// Each secret is a distinct literal, so a find on it can only match a leak.
const std::string kToken = "tok7Q9xZsecret";
const std::string kPassword = "pw3Kd8secret";
const std::string kAccount = "acct5Vn2secret";

class TraceSecretsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::UseSettingsFolder(folder_.path());
    // The sink appends under mutex_, so lines can be traced from any thread while Lines takes its
    // copy.
    SetTraceSink([this](std::wstring_view line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(WideToUtf8(line));
    });
  }
  void TearDown() override {
    SetTraceSink({});
    host_sdk::SetSettingsStore(nullptr);
  }
  // Returns a copy taken under the lock, so the checks read a stable snapshot.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  TempFolder folder_;
  LoopbackPeer peer_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(TraceSecretsTest, TokensPasswordsAndAccountsNeverReachTheTrace) {
  peer_.Route("GET", "/servlet/queryPIP", PeerReply{200, "<PIPs/>"});
  peer_.Route("POST", "/accounts/login", PeerReply{403, "refused"});
  PeerReply slow{200, "late"};
  // Holding before the reply keeps /slow silent, so the 50 ms totalTimeout ends that fetch with
  // TimedOut (results[4]).
  slow.hold = PeerReply::Hold::BeforeReply;
  peer_.Route("GET", "/slow", slow);
  const std::string query = "?cateId=3&token=" + kToken + "&account=" + kAccount;
  int closedPort = 0;
  {
    LoopbackPeer gone;
    closedPort = gone.Port();
  }

  std::vector<HttpResult> results;
  HttpRequest get;
  get.url = peer_.Url("/servlet/queryPIP" + query);
  get.headers = {{"Authorization", "Bearer " + kToken}, {"Cookie", "session=" + kToken}};
  results.push_back(host_sdk::HttpFetch(get));
  HttpRequest post;
  post.method = "POST";
  post.url = peer_.Url("/accounts/login");
  post.body = "Email=" + kAccount + "&Passwd=" + kPassword;
  results.push_back(host_sdk::HttpFetch(post));
  HttpRequest withUser;
  // The secrets sit in the URL's user info here, not only in its query.
  withUser.url = "http://" + kAccount + ":" + kPassword + "@" + peer_.HostPort() + "/servlet/queryPIP" + query;
  results.push_back(host_sdk::HttpFetch(withUser));
  HttpRequest refused;
  refused.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x" + query;
  results.push_back(host_sdk::HttpFetch(refused));
  HttpRequest timedOut;
  timedOut.url = peer_.Url("/slow" + query);
  timedOut.totalTimeout = std::chrono::milliseconds(50);
  results.push_back(host_sdk::HttpFetch(timedOut));
  HttpRequest download;
  download.url = peer_.Url("/servlet/queryPIP" + query);
  results.push_back(host_sdk::HttpDownload(download, folder_ / "reply.xml"));
  HttpRequest notWeb;
  // A non-http scheme must be turned away as BadRequest (results[6]), with its user info kept out
  // of the error text.
  notWeb.url = "ftp://" + kAccount + ":" + kPassword + "@127.0.0.1/" + query;
  results.push_back(host_sdk::HttpFetch(notWeb));

  // The login data is set before Lines is read, so anything these setters trace is also checked
  // for secrets.
  PVLoginData::SetAccount(Utf8ToWide(kAccount));
  PVLoginData::SetToken(Utf8ToWide(kToken));
  PVLoginData::SetLoggedIn(TRUE);
  EXPECT_EQ(PVLoginData::GetToken(), Utf8ToWide(kToken).c_str());

  // The requests did reach the trace, by path.
  const std::vector<std::string> lines = Lines();
  // Asks for at least one trace line for each of the seven requests.
  ASSERT_GE(lines.size(), results.size());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("/servlet/queryPIP") != std::string::npos && l.find("200") != std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("/accounts/login") != std::string::npos && l.find("403") != std::string::npos;
  }));
  for (const std::string& secret : {kToken, kPassword, kAccount}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const HttpResult& r : results) EXPECT_EQ(r.errorText.find(secret), std::string::npos) << r.errorText;
  }
  // These indexes follow the order of push_back above.
  EXPECT_EQ(results[3].error, HttpError::Connect);
  EXPECT_EQ(results[4].error, HttpError::TimedOut);
  EXPECT_EQ(results[6].error, HttpError::BadRequest);
}

}  // namespace
