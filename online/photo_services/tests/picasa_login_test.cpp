// The album dialog's sign-in against an https peer on 127.0.0.1 whose
// certificate a test authority signed: the form it posts, how the token is
// read from the reply, and what a failure leaves behind.

#include <gtest/gtest.h>

#include <atomic>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/test_authority.h"
#include "online/photo_services/tests/picasa_test_support.h"

namespace photo_test {
namespace {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using host_sdk::test::TestAuthority;

class PicasaLoginTest : public PicasaDialogTest {
 protected:
  PicasaLoginTest() : peer(authority.Issue()) {
    authority.WritePem(temp.Path() / "ca.pem");
    host_sdk::SetHttpExtraCaFile(temp.Path() / "ca.pem");
    WriteAlbumConfig(peer.Origin());
    peer.Route("POST", "/accounts/ClientLogin",
               [this](const host_sdk::test::ReceivedRequest&) {
                 const std::string where = location.Get();
                 if (where.empty()) return PeerReply(status.Get(), reply.Get());
                 return PeerReply(status.Get(), reply.Get(), "text/plain", {{"Location", where}});
               });
  }
  ~PicasaLoginTest() override { host_sdk::SetHttpExtraCaFile({}); }

  void Account(PicasaDlg& dialog, const CString& name, const CString& password) {
    Type(dialog, IDC_PICASA_ACCOUNT, name);
    Type(dialog, IDC_PICASA_PASSWORD, password);
  }

  TestAuthority authority;
  // What the route uses lives longer than the peer, whose threads run it.
  host_sdk::test::PeerShared<int> status{200};
  host_sdk::test::PeerShared<std::string> reply;
  host_sdk::test::PeerShared<std::string> location;
  LoopbackPeer peer;
};

TEST_F(PicasaLoginTest, TheTokenIsTheRestOfTheFirstAuthLine) {
  struct Case {
    const char* name;
    int status;
    std::string reply;
    int result;
    std::string token;
  };
  const Case cases[] = {
      {"three lines", 200, "SID=s1\nLSID=l1\nAuth=DQAAAtoken42\n", 1, "DQAAAtoken42"},
      {"first of two", 200, "Auth=first\nAuth=second\n", 1, "first"},
      {"no line end", 200, "SID=s1\nAuth=cut", 0, ""},
      {"small letters", 200, "auth=lower\n", 0, ""},
      {"empty value", 200, "Auth=\n", 0, ""},
      {"wrong password", 403, "Error=BadAuthentication\n", 0, ""},
  };
  Run([&](PicasaDlg& dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      status = c.status;
      reply = c.reply;
      EXPECT_EQ(dialog.GoogleClientLogin("ann@example.org", "p&ss word"), c.result);
      EXPECT_EQ(dialog.m_authToken, c.token);
      EXPECT_EQ(dialog.m_strAccount, L"ann@example.org");
    }
  });
  // Every attempt posted the same form, encoded, to the fixed path.
  ASSERT_EQ(peer.RequestCount(), std::size(cases));
  const auto request = peer.Requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "Email=ann%40example.org&Passwd=p%26ss+word&service=lh2&source=Cinevold");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(PicasaLoginTest, NoPasswordLeavesForAnUntrustedOrPlainPeer) {
  Run([&](PicasaDlg& dialog) {
    reply = "Auth=never\n";
    // A peer whose authority we do not trust gets no connection that carries the form.
    host_sdk::SetHttpExtraCaFile({});
    EXPECT_EQ(dialog.GoogleClientLogin("ann", "secret"), 0);
    EXPECT_TRUE(dialog.m_authToken.empty());
    // A plain http service is never asked.
    LoopbackPeer plain;
    plain.Route("POST", "/accounts/ClientLogin", PeerReply(200, "Auth=plain\n"));
    dialog.m_config.accounts = CString(Utf8ToWide(plain.Origin()));
    EXPECT_EQ(dialog.GoogleClientLogin("ann", "secret"), 0);
    EXPECT_EQ(plain.RequestCount(), 0u);
  });
  EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST_F(PicasaLoginTest, ARedirectedSignInPostsThePasswordNowhereElse) {
  // Another https peer the test authority vouches for, which would hand out a token.
  LoopbackPeer elsewhere(authority.Issue());
  elsewhere.Route("POST", "/accounts/ClientLogin", PeerReply(200, "Auth=stolen\n"));
  LoopbackPeer plain;
  plain.Route("POST", "/accounts/ClientLogin", PeerReply(200, "Auth=plain\n"));
  presenter.ExpectMessageBox(IDOK);
  Run([&](PicasaDlg& dialog) {
    for (LoopbackPeer* to : {&elsewhere, &plain}) {
      for (int code : {307, 302}) {
        SCOPED_TRACE(to->Origin() + " " + std::to_string(code));
        location = to->Url("/accounts/ClientLogin");
        status = code;
        EXPECT_EQ(dialog.GoogleClientLogin("ann@example.org", "secret"), 0);
        EXPECT_TRUE(dialog.m_authToken.empty());
      }
    }
    // Through the dialog's own road: Next stays on step 1, signed out.
    Account(dialog, L"ann@example.org", L"secret");
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_EQ(dialog.m_bLoggedIn, 0);
  });
  EXPECT_EQ(elsewhere.RequestCount(), 0u);
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(PicasaLoginTest, NextSignsInAndAFailedSignInClearsTheSignedInState) {
  presenter.ExpectMessageBox(IDOK);
  Run([&](PicasaDlg& dialog) {
    Account(dialog, L"ann@example.org", L"secret");
    reply = "SID=x\nAuth=tok-1\n";
    Click(dialog, IDC_PICASA_NEXT);
    ASSERT_EQ(dialog.m_nStep, 2);
    EXPECT_EQ(dialog.m_bLoggedIn, 1);
    // Every page set up after the sign-in got the token.
    for (const wchar_t* page : {L"PicasaSearch.htm", L"popular.htm", L"National.htm", L"picasa_contracts.htm",
                                L"Picasa_user.htm"}) {
      const auto calls = CallsTo(page, L"SetAuthString");
      ASSERT_FALSE(calls.empty()) << WideToUtf8(page);
      EXPECT_EQ(calls.back().arguments, std::vector<CString>{L"tok-1"});
    }
    Click(dialog, IDC_PICASA_AGREE);
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(CallsTo(L"Picasa_user.htm", L"GetAlbum").at(0).arguments,
              std::vector<CString>{L"ann@example.org"});
    EXPECT_EQ(CallsTo(L"picasa_contracts.htm", L"GetFriendList").size(), 1u);

    // Back to step 1; the service now refuses: the dialog stays, signed out, without a token.
    Click(dialog, IDC_PICASA_BACK);
    Click(dialog, IDC_PICASA_BACK);
    ASSERT_EQ(dialog.m_nStep, 1);
    status = 403;
    reply = "Error=BadAuthentication\n";
    for (const wchar_t* page : {L"PicasaSearch.htm", L"popular.htm", L"National.htm"}) {
      for (host_sdk::ScriptedPage* p : pages.Find(page)) p->ClearCalls();
    }
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_EQ(dialog.m_bLoggedIn, 0);
    EXPECT_TRUE(dialog.m_authToken.empty());
    ASSERT_EQ(presenter.Seen().size(), 1u);
    EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_PICASA_SIGN_IN_FAILED));
    // The sign-in command alone shows nothing, and pages set up now get no token.
    Click(dialog, IDC_PICASA_WITHOUT_ACCOUNT);
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 2);
    EXPECT_TRUE(CallsTo(L"PicasaSearch.htm", L"SetAuthString").empty());
    EXPECT_EQ(CallsTo(L"PicasaSearch.htm", L"SetSkinPath").size(), 1u);
  });
  EXPECT_EQ(peer.RequestCount(), 2u);
}

TEST_F(PicasaLoginTest, ThePasswordIsKeptOnlyWhenRememberedAndOnlyForTheUser) {
  const auto settings = temp.Path() / "settings";
  host_sdk::UseSettingsFolder(settings);
  auto store = host_sdk::CurrentSettingsStore();
  const CString key = QNV_REG_PATH_FREESOUND();
  reply = "Error=BadAuthentication\n";
  presenter.ExpectMessageBox(IDOK);
  Run([&](PicasaDlg& dialog) {
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_ACCOUNT), L"");
    Account(dialog, L"ann@example.org", L"first-secret");
    Click(dialog, IDC_PICASA_NEXT);  // fails, but the name is kept
  });
  EXPECT_EQ(store->GetString(HKEY_CURRENT_USER, key, L"PicasaName"), CString(L"ann@example.org"));
  EXPECT_FALSE(store->Exists(HKEY_CURRENT_USER, key, L"PicasaPassWord"));

  reply = "Auth=ok\n";
  Run([&](PicasaDlg& dialog) {
    // Without remember the boxes open empty, even after a sign-in stored the name.
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_ACCOUNT), L"");
    Click(dialog, IDC_PICASA_REMEMBER);  // stored at once
    EXPECT_EQ(store->GetDword(HKEY_CURRENT_USER, key, L"PicasaRememberAccount"), DWORD{1});
    Account(dialog, L"ann@example.org", L"second-secret");
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 2);
  });
  EXPECT_EQ(store->GetSecret(HKEY_CURRENT_USER, key, L"PicasaPassWord"), CString(L"second-secret"));
  // The file holding it is the user's alone and does not show the password.
  const auto file = settings / "HKEY_CURRENT_USER.xml";
  const auto perms = std::filesystem::status(file).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  std::ifstream in(file);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.find("second-secret"), std::string::npos);

  Run([&](PicasaDlg& dialog) {
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_ACCOUNT), L"ann@example.org");
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_PASSWORD), L"second-secret");
    // Forgetting the account takes the password away at once.
    Click(dialog, IDC_PICASA_REMEMBER);
  });
  EXPECT_FALSE(store->Exists(HKEY_CURRENT_USER, key, L"PicasaPassWord"));
  host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
}

}  // namespace
}  // namespace photo_test
