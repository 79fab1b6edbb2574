// The account sign-in, end to end: a scripted own-photos page that builds
// OAuth 1.0a requests the way our page does and asks the dialog to sign
// them, a loopback stand-in of the photo service that checks every
// signature, and the login browser that comes back with the verifier.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "online/photo_services/tests/photo_test_support.h"

namespace photo_test {
namespace {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using host_sdk::test::ReceivedRequest;

// Verified accepts only this consumer key and signs with this secret, so a request passes only
// when the page was given exactly these values.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";
constexpr char kSecret[] = "0123456789abcdef";

// Percent-encodes each byte outside A–Z, a–z, 0–9 and "-._~" as "%" plus two uppercase hex digits.
// For example, a space becomes "%20", "/" becomes "%2F" and "@" becomes "%40".
std::string Encode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The std::map orders parameters by name, and each name and value is encoded before joining. The
// joined list is then encoded again, so {a:"1", b:"x y"} becomes "a%3D1%26b%3Dx%2520y". A map
// cannot hold a repeated name.
std::string BaseString(const std::string& method, const std::string& url,
                       const std::map<std::string, std::string>& params) {
  std::string joined;
  for (const auto& [name, value] : params) {
    if (!joined.empty()) joined += '&';
    joined += Encode(name) + '=' + Encode(value);
  }
  return method + '&' + Encode(url) + '&' + Encode(joined);
}

// The service's side of the check, written apart from the host's signer.
std::string ServiceSignature(const std::string& base, const std::string& key) {
  // A SHA-1 digest is 20 bytes, which base64-encodes to 28 characters including one "=".
  // EVP_EncodeBlock adds the terminating NUL, and the zeroed 64-byte buffer has room for both.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
       base.size(), digest, &size);
  unsigned char out[64] = {};
  EVP_EncodeBlock(out, digest, static_cast<int>(size));
  return reinterpret_cast<char*>(out);
}

// The photo service: request tokens, access tokens, and a refusal for any
// request whose signature does not hold.
class PhotoService {
 public:
  PhotoService() {
    // The signature is checked before refuseTime, so a timestamp refusal still counts as a
    // verified signature. The request-token step has no token secret, hence the empty string.
    peer.Route("GET", "/services/oauth/request_token", [this](const ReceivedRequest& r) {
      if (!Verified(r, "")) return PeerReply(401, "oauth_problem=signature_invalid");
      if (refuseTime.Get()) return PeerReply(401, "oauth_problem=timestamp_refused");
      return PeerReply(200, "oauth_callback_confirmed=true&oauth_token=RT1&oauth_token_secret=RTS1");
    });
    // The access token is granted only for token RT1, verifier V1, and a signature keyed with
    // RTS1, the request token's secret.
    peer.Route("GET", "/services/oauth/access_token", [this](const ReceivedRequest& r) {
      if (r.Param("oauth_token") != "RT1" || r.Param("oauth_verifier") != "V1" || !Verified(r, "RTS1"))
        return PeerReply(401, "oauth_problem=signature_invalid");
      return PeerReply(accessStatus.Get(), accessReply.Get());
    });
  }

  // operator[] inserts an empty value for an absent name, but the comparison then fails before the
  // signature is computed. The base string is therefore only built from names that arrived. The
  // signature itself is excluded because it cannot sign itself.
  bool Verified(const ReceivedRequest& r, const std::string& tokenSecret) {
    std::map<std::string, std::string> params;
    for (const auto& [name, value] : r.params) {
      if (name != "oauth_signature") params[name] = value;
    }
    const bool ok = params["oauth_consumer_key"] == kKey && params["oauth_signature_method"] == "HMAC-SHA1" &&
                    r.Param("oauth_signature") ==
                        ServiceSignature(BaseString(r.method, peer.Url(r.path), params),
                                         Encode(kSecret) + '&' + Encode(tokenSecret));
    (ok ? verified : refused)++;
    return ok;
  }

  // What the routes use lives longer than the peer, whose threads run them.
  host_sdk::test::PeerShared<bool> refuseTime{false};
  // Tests overwrite this status and reply per case. The default reply grants token AT1 with secret
  // ATS1.
  host_sdk::test::PeerShared<int> accessStatus{200};
  host_sdk::test::PeerShared<std::string> accessReply{
      "fullname=Ann%20Lee&oauth_token=AT1&oauth_token_secret=ATS1&user_nsid=9&username=ann"};
  // Atomic because the routes run on the peer's threads while the test thread reads the counts.
  std::atomic<int> verified{0};
  std::atomic<int> refused{0};
  // Declared last, so it is destroyed first, before the shared values and counters its routes use.
  LoopbackPeer peer;
};

class FlickrLoginTest : public FlickrDialogTest {
 protected:
  FlickrLoginTest() {
    // Points the dialog's configuration at the loopback peer's origin.
    WriteConfig(service.peer.Origin());
    // The own-photos page's part of the sign-in, as our page does it.
    pages.On(L"user.htm", L"SetAPIKey", [this](auto&, const auto& a) { page.key = WideToUtf8(a[0].View()); });
    pages.On(L"user.htm", L"SetSecret", [this](auto&, const auto& a) { page.secret = WideToUtf8(a[0].View()); });
    pages.On(L"user.htm", L"setSign", [this](auto&, const auto& a) { page.signature = WideToUtf8(a[0].View()); });
    pages.On(L"user.htm", L"setOAuth1Token", [this](auto&, const auto& a) { page.token = WideToUtf8(a[0].View()); });
    pages.On(L"user.htm", L"setOAuth1Secret",
             [this](auto&, const auto& a) { page.tokenSecret = WideToUtf8(a[0].View()); });
    pages.On(L"user.htm", L"setOAuthVerifier",
             [this](auto&, const auto& a) { page.verifier = WideToUtf8(a[0].View()); });
    // Signs a request-token GET with the callback /signed-in and no token secret, then returns the
    // service's answer to the dialog as an Oauth1 command.
    pages.On(L"user.htm", L"FlickrLogin", [this](host_sdk::ScriptedPage& p, const auto&) {
      const std::string answer = SignedGet(p, "/services/oauth/request_token",
                                           {{"oauth_callback", service.peer.Url("/signed-in")}}, "");
      p.Send(CString(L"Oauth1:") + CString(Utf8ToWide(answer)));
    });
    // Exchanges the recorded request token and verifier, signing with the recorded token secret,
    // and returns the answer as an Oauth3 command.
    pages.On(L"user.htm", L"ExchangeToken", [this](host_sdk::ScriptedPage& p, const auto&) {
      const std::string answer = SignedGet(
          p, "/services/oauth/access_token", {{"oauth_token", page.token}, {"oauth_verifier", page.verifier}},
          page.tokenSecret);
      p.Send(CString(L"Oauth3:") + CString(Utf8ToWide(answer)));
    });
  }

  std::string SignedGet(host_sdk::ScriptedPage& p, const std::string& path,
                        std::map<std::string, std::string> params, const std::string& tokenSecret) {
    params["oauth_consumer_key"] = page.key;
    // The nonce counts up per request (n1, n2, ...), while the timestamp stays fixed.
    params["oauth_nonce"] = "n" + std::to_string(++nonce);
    params["oauth_signature_method"] = "HMAC-SHA1";
    params["oauth_timestamp"] = "1700000000";
    params["oauth_version"] = "1.0";
    const std::string url = service.peer.Url(path);
    const std::string signKey = Encode(page.secret) + '&' + Encode(tokenSecret);
    // The dialog's answer to Sign arrives through setSign during Send. Clearing first means that
    // if no answer comes, an empty signature is sent and the service refuses it.
    page.signature.clear();
    // Key and base string are joined by "@". Neither can contain a raw "@", because Encode escapes
    // it in both.
    p.Send(CString(L"Sign:") + CString(Utf8ToWide(signKey + '@' + BaseString("GET", url, params))));
    std::string query;
    // The signature is added only after signing, so it stays out of the base string, matching how
    // Verified rebuilds it.
    params["oauth_signature"] = page.signature;
    // The first parameter opens the query with "?" and the rest follow with "&", in map order.
    for (const auto& [name, value] : params) query += (query.empty() ? "?" : "&") + Encode(name) + '=' + Encode(value);
    host_sdk::HttpRequest request;
    request.url = url + query;
    return host_sdk::HttpFetch(request).body;
  }

  // The login browser the dialog made last.
  host_sdk::ScriptedPage* LoginBrowser() const {
    // Searching newest first returns the most recently made browser whose holder is a CGHtmlCtrl
    // other than the Flickr view. Returns null if there is none.
    for (auto it = pages.Pages().rbegin(); it != pages.Pages().rend(); ++it) {
      if (dynamic_cast<CGHtmlCtrl*>((*it)->Holder()) && !dynamic_cast<CFlickrHtmlCtrl*>((*it)->Holder())) return *it;
    }
    return nullptr;
  }

  struct PageState {
    std::string key, secret, signature, token, tokenSecret, verifier;
  } page;
  PhotoService service;
  int nonce = 0;
};

TEST_F(FlickrLoginTest, SignInRunsFromTheLoginButtonToBrowsingWithTheAccessToken) {
  Run([&](FlickrDlg& dialog) {
    CRect before;
    dialog.GetWindowRect(&before);
    Click(dialog, IDC_FLICKR_LOGIN);
    // The service confirmed the request token; its authorisation page shows, full size.
    EXPECT_EQ(service.verified.load(), 1);
    EXPECT_EQ(dialog.m_strOAuthToken, L"RT1");
    EXPECT_EQ(page.token, "RT1");
    EXPECT_EQ(page.tokenSecret, "RTS1");
    host_sdk::ScriptedPage* browser = LoginBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->Visible());
    EXPECT_EQ(browser->GetAddress(),
              CString(Utf8ToWide(service.peer.Url("/services/oauth/authorize?oauth_token=RT1"))));
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_LOGIN));
    CRect full;
    dialog.GetWindowRect(&full);
    // While the authorisation page shows, the dialog widens to 1024 pixels.
    EXPECT_EQ(full.Width(), 1024);

    // Pages inside the authorisation are the user's business.
    browser->Go(CString(Utf8ToWide(service.peer.Url("/account/login?from=authorize"))));
    // An address inside the service that is not the callback leaves the verifier unset.
    EXPECT_TRUE(page.verifier.empty());
    browser->Go(CString(Utf8ToWide(service.peer.Url("/signed-in?oauth_token=RT1&oauth_verifier=V1"))));
    EXPECT_EQ(page.verifier, "V1");

    // The access token came back signed with the request token's secret.
    EXPECT_EQ(service.verified.load(), 2);
    EXPECT_EQ(service.refused.load(), 0);
    EXPECT_TRUE(dialog.m_bLoggedIn);
    EXPECT_EQ(dialog.m_strOAuthToken, L"AT1");
    EXPECT_EQ(dialog.m_strOAuthTokenSecret, L"ATS1");
    EXPECT_FALSE(browser->Visible());
    CRect after;
    dialog.GetWindowRect(&after);
    // After sign-in, the dialog returns to exactly its earlier rectangle.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_LOGIN));

    Click(dialog, IDC_FLICKR_NEXT);
    Click(dialog, IDC_FLICKR_AGREE);
    Click(dialog, IDC_FLICKR_NEXT);
    // After the terms, the contracts page receives the access token and its secret.
    EXPECT_EQ(CallsTo(L"contracts.htm", L"setOAuth1Token").back().arguments, std::vector<CString>{L"AT1"});
    EXPECT_EQ(CallsTo(L"contracts.htm", L"setOAuth1Secret").back().arguments, std::vector<CString>{L"ATS1"});
    EXPECT_EQ(page.token, "AT1");
  });
}

TEST_F(FlickrLoginTest, OnlyACallbackOfTheServiceForOurTokenCarriesTheVerifier) {
  Run([&](FlickrDlg& dialog) {
    dialog.m_strOAuthToken = L"RT1";
    const std::string site = service.peer.Origin();
    struct CallbackCase {
      const char* name;
      std::string address;
      int result;
      bool verifier;
    };
    // Only a callback on the peer's own origin, for token RT1, with token before verifier or bare
    // values in that order, yields the verifier. The site root returns 1 without one, and every
    // other case returns 0.
    const CallbackCase cases[] = {
        {"site root: the user left", site + "/", 1, false},
        {"token then verifier", site + "/signed-in?oauth_token=RT1&oauth_verifier=V1", 1, true},
        {"bare values", site + "/signed-in?RT1&V1", 1, true},
        {"verifier first", site + "/signed-in?oauth_verifier=V1&oauth_token=RT1", 0, false},
        {"names in capitals", site + "/signed-in?OAUTH_TOKEN=RT1&oauth_verifier=V1", 0, false},
        {"no verifier", site + "/signed-in?oauth_token=RT1", 0, false},
        {"empty query", site + "/signed-in?", 0, false},
        {"no query", site + "/signed-in", 0, false},
        {"another token", site + "/signed-in?oauth_token=XX&oauth_verifier=V1", 0, false},
        {"another host", "http://evil.example/signed-in?oauth_token=RT1&oauth_verifier=V1", 0, false},
        {"another port", "http://127.0.0.1:1/signed-in?oauth_token=RT1&oauth_verifier=V1", 0, false},
    };
    for (const CallbackCase& c : cases) {
      SCOPED_TRACE(c.name);
      dialog.m_strOAuthVerifier.Empty();
      // Starting at TRUE makes each false expectation prove that the call wrote FALSE.
      BOOL verifier = TRUE;
      EXPECT_EQ(dialog.ParseOAuthCallback(CString(Utf8ToWide(c.address)), &verifier), c.result);
      EXPECT_EQ(verifier != FALSE, c.verifier);
      EXPECT_EQ(dialog.m_strOAuthVerifier, c.verifier ? L"V1" : L"");
      // No case may change the stored request token.
      EXPECT_EQ(dialog.m_strOAuthToken, L"RT1");
    }
  });
}

TEST_F(FlickrLoginTest, LeavingTheAuthorisationRestoresTheDialogWithoutSignIn) {
  Run([&](FlickrDlg& dialog) {
    Click(dialog, IDC_FLICKR_LOGIN);
    // The browser count covers every holder that is not the Flickr view, so it shows that the
    // second start left a single login browser.
    Click(dialog, IDC_FLICKR_LOGIN);  // a second start replaces the browser
    int browsers = 0;
    for (host_sdk::ScriptedPage* p : pages.Pages()) browsers += dynamic_cast<CFlickrHtmlCtrl*>(p->Holder()) ? 0 : 1;
    EXPECT_EQ(browsers, 1);
    LoginBrowser()->Go(CString(Utf8ToWide(service.peer.Origin() + "/")));
    EXPECT_FALSE(LoginBrowser()->Visible());
    EXPECT_FALSE(dialog.m_bLoggedIn);
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_NEXT));
    // Leaving to the site root never starts the token exchange.
    EXPECT_EQ(CallsTo(L"user.htm", L"ExchangeToken").size(), 0u);
  });
}

TEST_F(FlickrLoginTest, RefusedAnswersOpenNoBrowser) {
  // The signature still passes, but the request-token route answers with a timestamp refusal.
  service.refuseTime = true;
  presenter.ExpectMessageBox(IDOK);
  Run([&](FlickrDlg& dialog) {
    Click(dialog, IDC_FLICKR_LOGIN);
    ASSERT_EQ(presenter.Seen().size(), 1u);
    EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_FLICKR_TIME_REFUSED));
    EXPECT_EQ(LoginBrowser(), nullptr);
    // An answer that does not confirm the callback is dropped.
    pages.First(L"user.htm")->Send(L"Oauth1:oauth_callback_confirmed=false&oauth_token=X&oauth_token_secret=Y");
    EXPECT_EQ(LoginBrowser(), nullptr);
    EXPECT_TRUE(dialog.m_strOAuthToken.IsEmpty());
    // Nor does a forged signature get past the service.
    page.secret = "wrong";
    pages.First(L"user.htm")->CallScript(L"FlickrLogin", {});
    EXPECT_EQ(service.refused.load(), 1);
  });
}

TEST_F(FlickrLoginTest, OnlyATokenWithItsSecretSignsIn) {
  struct Case {
    const char* name;
    int status;
    std::string reply;
  };
  const Case cases[] = {
      {"refused", 401, "oauth_problem=token_rejected"},
      {"refused with 200", 200, "oauth_problem=verifier_invalid"},
      {"token without secret", 200, "oauth_token=AT1&user_nsid=9"},
      {"secret without token", 200, "oauth_token_secret=ATS1"},
      {"empty secret", 200, "oauth_token=AT1&oauth_token_secret="},
  };
  // Each case runs a new dialog against the service's replaced answer, and its last message must
  // ask for sign-in first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.accessStatus = c.status;
    service.accessReply = c.reply;
    presenter.ExpectMessageBox(IDOK);
    Run([&](FlickrDlg& dialog) {
      Click(dialog, IDC_FLICKR_LOGIN);
      LoginBrowser()->Go(CString(Utf8ToWide(service.peer.Url("/signed-in?oauth_token=RT1&oauth_verifier=V1"))));
      EXPECT_FALSE(dialog.m_bLoggedIn);
      EXPECT_TRUE(dialog.m_strOAuthToken.IsEmpty());
      EXPECT_TRUE(dialog.m_strOAuthTokenSecret.IsEmpty());
      // The dialog is back, and account mode cannot go on without a sign-in.
      EXPECT_FALSE(LoginBrowser()->Visible());
      Click(dialog, IDC_FLICKR_NEXT);
      // Without a sign-in, Next keeps the dialog on step 1.
      EXPECT_EQ(dialog.m_nStep, 1);
    });
    ASSERT_FALSE(presenter.Seen().empty());
    EXPECT_EQ(presenter.Seen().back().text, LoadResString(IDS_FLICKR_SIGN_IN_FIRST));
  }
}

}  // namespace
}  // namespace photo_test
