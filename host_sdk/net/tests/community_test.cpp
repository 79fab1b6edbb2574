/*
 * Tests the community helpers against a settings store kept in a temporary folder. They cover
 * form-style URL encoding and login data that survives a reload without its token or account
 * showing in the stored files. They check that addresses are built only from the Scheme,
 * ServerHost and SiteHost settings, along with page and search addresses, the optional UUID
 * parameter, the version text and the network probe override. CommunitySettingsTest points the
 * settings at its folder before each test and drops the store afterwards. Restart opens the same
 * folder again to stand for a new run.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "test_support/files/temp_folder.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/net/url_encode.h"
#include "host_sdk/storage/settings.h"

namespace {

using qv::test::TempFolder;

// Letters, digits and *-._ stay as they are and a blank becomes +. Every other byte, including
// NUL, control and 8-bit bytes, becomes % followed by two upper-case hex digits. Cases built from
// std::string with an explicit length carry embedded NUL bytes that a plain literal would stop at.
TEST(UrlEncodeTest, EncodesTheFormWay) {
  struct Case {
    const char* name;
    CStringA text;
    CStringA encoded;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"letters, digits and the four kept marks", "AZaz09*-._", "AZaz09*-._"},
      {"blank becomes plus", "two words", "two+words"},
      {"reserved characters", "a&b=c?d/e:f@g+h#i%j", "a%26b%3Dc%3Fd%2Fe%3Af%40g%2Bh%23i%25j"},
      {"tilde and quotes", "~'\"!", "%7E%27%22%21"},
      {"line break and control bytes", CStringA(std::string("a\r\n\x01", 4)), "a%0D%0A%01"},
      {"nul byte inside", CStringA(std::string("a\0b", 3)), "a%00b"},
      {"8-bit bytes in upper-case hex", CStringA(std::string("\xe9\xff\x80", 3)), "%E9%FF%80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CURLEncode::URLEncode(c.text), c.encoded) << c.name;
  }
}

class CommunitySettingsTest : public ::testing::Test {
 protected:
  // Each test reads and writes only its own folder, so values set by one test never reach another.
  void SetUp() override { host_sdk::UseSettingsFolder(folder_.path()); }
  void TearDown() override { host_sdk::SetSettingsStore(nullptr); }
  // Opens the same folder again, as a later run would, so values read afterwards must come from
  // the files.
  void Restart() { host_sdk::UseSettingsFolder(folder_.path()); }
  // A null value deletes the setting, which lets a table case leave a setting unset after an
  // earlier case set it.
  static void Set(const wchar_t* name, const wchar_t* value) {
    StringReg setting(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), name);
    if (value) {
      setting = value;
    } else {
      setting.Delete();
    }
  }
  // Concatenates the raw bytes of every file in the settings folder so a test can search them for
  // text that must not appear in clear.
  std::string SettingsFiles() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) all += TempFolder::Read(entry.path());
    return all;
  }

  TempFolder folder_;
};

TEST_F(CommunitySettingsTest, LoginDataOutlivesTheRunAndItsSecretsAreNotStoredInClear) {
  EXPECT_FALSE(PVLoginData::IsLoggedIn());
  EXPECT_EQ(PVLoginData::GetToken(), L"");
  EXPECT_EQ(PVLoginData::GetAccount(), L"");
  PVLoginData::SetAccount(L"m\u00e4rta@example.test");
  PVLoginData::SetToken(L"tok-5f2e9a71c3");
  PVLoginData::SetLoggedIn(TRUE);
  Restart();
  EXPECT_TRUE(PVLoginData::IsLoggedIn());
  EXPECT_EQ(PVLoginData::GetAccount(), L"m\u00e4rta@example.test");
  EXPECT_EQ(PVLoginData::GetToken(), L"tok-5f2e9a71c3");
  const std::string files = SettingsFiles();
  EXPECT_FALSE(files.empty());
  // The files are not empty, yet neither the token nor the account's domain appears in them: the
  // values are stored, but not as plain text.
  EXPECT_EQ(files.find("5f2e9a71c3"), std::string::npos);
  EXPECT_EQ(files.find("example.test"), std::string::npos);

  // Signing out (the site's sign-out page) keeps who signed in last.
  PVLoginData::SetLoggedIn(FALSE);
  Restart();
  EXPECT_FALSE(PVLoginData::IsLoggedIn());
  // After signing out, the account is still returned while IsLoggedIn is false.
  EXPECT_EQ(PVLoginData::GetAccount(), L"m\u00e4rta@example.test");
}

TEST_F(CommunitySettingsTest, AddressesComeFromTheSettingsOnly) {
  struct Case {
    const char* name;
    const wchar_t* scheme;
    const wchar_t* serverHost;
    const wchar_t* siteHost;
    CString serviceHost;  // GetServerAddress(0)
    CString siteBase;     // GetServerAddress(1)
    CString service;      // GetServiceAddress("/servlet/getCategory?Locid=ENU")
    CString pipPage;      // GetPiPPageAddress(16:9)
    CString home;
  };
  // Scheme case is ignored and https is the default. A scheme other than http or https, or a
  // service host with a path or user part, yields no address at all. The site host defaults to the
  // service host, but a site host that is set and invalid empties only the site-based addresses.
  const Case cases[] = {
      {"nothing configured", nullptr, nullptr, nullptr, L"", L"", L"", L"", L""},
      {"a service host, https by default", nullptr, L"svc.example.test", nullptr, L"svc.example.test",
       L"https://svc.example.test", L"https://svc.example.test/servlet/getCategory?Locid=ENU",
       L"https://svc.example.test/templates/pip?aspect=16_9", L"https://svc.example.test/"},
      {"http with a port and a separate site", L"HTTP", L"127.0.0.1:8080", L"www.example.test", L"127.0.0.1:8080",
       L"http://www.example.test", L"http://127.0.0.1:8080/servlet/getCategory?Locid=ENU",
       L"http://www.example.test/templates/pip?aspect=16_9", L"http://www.example.test/"},
      {"a scheme that is not for the web", L"ftp", L"svc.example.test", nullptr, L"", L"", L"", L"", L""},
      {"a service host with a path", nullptr, L"svc.example.test/x", nullptr, L"", L"", L"", L"", L""},
      {"a service host with a user", nullptr, L"me@svc.example.test", nullptr, L"", L"", L"", L"", L""},
      {"a bad site host does not fall back", nullptr, L"svc.example.test", L"www.example.test?x", L"svc.example.test",
       L"", L"https://svc.example.test/servlet/getCategory?Locid=ENU", L"", L""},
  };
  // All three settings are written in every case, so a null clears whatever the previous case
  // left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(L"Scheme", c.scheme);
    Set(L"ServerHost", c.serverHost);
    Set(L"SiteHost", c.siteHost);
    EXPECT_EQ(CPVURLMgr::GetServerAddress(CPVURLMgr::SERVICE_HOST), c.serviceHost);
    EXPECT_EQ(CPVURLMgr::GetServerAddress(CPVURLMgr::SITE_BASE), c.siteBase);
    // Index 2, past the two named ones, gives an empty string.
    EXPECT_EQ(CPVURLMgr::GetServerAddress(2), L"");
    EXPECT_EQ(CPVURLMgr::GetServiceAddress(L"/servlet/getCategory?Locid=ENU"), c.service);
    EXPECT_EQ(CPVURLMgr::GetPiPPageAddress(TRUE), c.pipPage);
    EXPECT_EQ(CPVURLMgr::GetHomeAddress(), c.home);
  }
}

TEST_F(CommunitySettingsTest, PagesAndSearchesFollowKindAspectAndLanguage) {
  Set(L"ServerHost", L"svc.example.test");
  const CString base = L"https://svc.example.test";
  // FALSE selects 4:3 and TRUE selects 16:9, both written with an underscore.
  EXPECT_EQ(CPVURLMgr::GetPiPPageAddress(FALSE), base + L"/templates/pip?aspect=4_3");
  EXPECT_EQ(CPVURLMgr::GetTitlePageAddress(TRUE), base + L"/templates/title?aspect=16_9");
  EXPECT_EQ(CPVURLMgr::GetParticlePageAddress(FALSE, L"DEU"), base + L"/templates/particle?aspect=4_3&lang=DEU");
  EXPECT_EQ(CPVURLMgr::GetSearchAddress(L"abc", 0, TRUE), base + L"/search?kind=0&aspect=16_9&q=abc");
  // User text is encoded as UTF-8, so it cannot add keys of its own.
  EXPECT_EQ(CPVURLMgr::GetSearchAddress(L"caf\u00e9 & more", 2, FALSE),
            base + L"/search?kind=2&aspect=4_3&q=caf%C3%A9+%26+more");
  // An empty query gives no address, and so does kind 3, while kinds 0 and 2 are accepted.
  EXPECT_EQ(CPVURLMgr::GetSearchAddress(L"", 1, TRUE), L"");
  EXPECT_EQ(CPVURLMgr::GetSearchAddress(L"abc", 3, TRUE), L"");
  // A backslash before the leading slash is dropped from the service path.
  EXPECT_EQ(CPVURLMgr::GetServiceAddress(L"\\/servlet/x"), base + L"/servlet/x");
}

TEST_F(CommunitySettingsTest, TheIdentifierIsSentOnlyWhenConfiguredAndPlain) {
  struct Case {
    const wchar_t* uuid;
    CString expected;
  };
  // A well-formed identifier is appended after the separator passed in. An unset or empty value,
  // one carrying & and a further key, or plain non-hex text all give nothing.
  const Case cases[] = {
      {nullptr, L""},
      {L"", L""},
      {L"6f1c2a9e-0d4b-4e7a-9c1f-3b2d8e5a7c60", L"&uuid=6f1c2a9e-0d4b-4e7a-9c1f-3b2d8e5a7c60"},
      {L"6f1c&token=x", L""},
      {L"not hex", L""},
  };
  for (const Case& c : cases) {
    Set(L"UUID", c.uuid);
    EXPECT_EQ(CPVURLMgr::GetUUIDOrNothing(L'&'), c.expected) << (c.uuid ? WideToUtf8(c.uuid) : "(none)");
  }
}

TEST_F(CommunitySettingsTest, TheVersionTextIsConfigurable) {
  // With no Version setting the text is 10.0; once a value is stored, it is returned instead.
  EXPECT_EQ(GetQNVVersion(), L"10.0");
  StringReg(HKEY_LOCAL_MACHINE, REG_PATH(), L"Version") = L"10.2.3";
  EXPECT_EQ(GetQNVVersion(), L"10.2.3");
}

// The probe counts its calls. Both answers come from it, and once an empty probe is set the count
// stays at 2, which shows the interface check answered the third call.
TEST(NetworkStateTest, TheProbeDecidesUntilItIsRemoved) {
  std::atomic<bool> online{false};
  std::atomic<int> asked{0};
  host_sdk::SetNetworkProbe([&] {
    ++asked;
    return online.load();
  });
  EXPECT_FALSE(IsNetworkAlive());
  online = true;
  EXPECT_TRUE(IsNetworkAlive());
  EXPECT_EQ(asked.load(), 2);
  host_sdk::SetNetworkProbe({});
  IsNetworkAlive();  // back to the interfaces
  EXPECT_EQ(asked.load(), 2);
}

}  // namespace
