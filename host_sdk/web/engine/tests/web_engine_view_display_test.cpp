// The real browser view, once: a local page that uses our bridge, a script
// call whose commands have all arrived when it returns, and a navigation the
// sink turns away. Runs under Xvfb with the browser's sandbox off.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host_sdk/web/engine/tests/support/page_view_harness.h"
#include "host_sdk/web/engine/web_engine_view.h"

namespace web_display_test {
namespace {

// A page of its own in a fresh folder that talks to the host through our
// bridge and runs `script`.
std::filesystem::path WriteBridgePage(const std::string& folderName, const std::string& script) {
  const auto folder = std::filesystem::temp_directory_path() / (folderName + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.htm") << "<!DOCTYPE html><html><head><meta charset='utf-8'>"
                                     << "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
                                     << "<script src='qrc:///host/host_bridge.js'></script><script>" << script
                                     << "</script></head><body>page</body></html>";
  return folder;
}

TEST(WebEngineViewDisplayTest, ScriptCallsReturnAfterThePagesCommandsArrived) {
  EnsureApplication();

  const auto folder = WriteBridgePage(
      "web_view",
      "function ping(a, b) { for (var i = 0; i < 50; ++i) hostSend('add:' + a + i); hostSend('trace:' + b); }"
      "function leave() { location.href = 'https://example.invalid/away'; }");

  RecordingSink sink;
  {
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    view->Place(CRect(0, 0, 320, 240), true);
    view->Navigate(CString(Utf8ToWide((folder / "page.htm").string())));
    ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
    ASSERT_TRUE(sink.loadedOk);
    EXPECT_EQ(view->GetAddress().Find(L"file://"), 0);

    EXPECT_TRUE(view->CallScript(L"ping", {L"p", L"caf\u00e9 \"quoted\""}));
    ASSERT_EQ(sink.commands.size(), 51u);
    EXPECT_EQ(sink.commands.front(), L"add:p0");
    EXPECT_EQ(sink.commands.back(), L"trace:caf\u00e9 \"quoted\"");
    EXPECT_EQ(sink.pages.front(), view->GetAddress());
    EXPECT_FALSE(view->CallScript(L"noSuchFunction", {}));

    // Leaving the page is the sink's decision; turned away, the page stays.
    EXPECT_TRUE(view->CallScript(L"leave", {}));
    ASSERT_TRUE(WaitUntil([&] { return sink.navigations.size() >= 2; }));
    EXPECT_EQ(sink.navigations.back(), L"https://example.invalid/away");
    EXPECT_EQ(view->GetAddress().Find(L"file://"), 0);
  }
  std::filesystem::remove_all(folder);
}

// A dialog calls its pages as soon as it has made them: a call made while a
// page still loads waits for it, instead of landing in the blank page the
// view starts with and being lost.
TEST(WebEngineViewDisplayTest, AScriptCallMadeWhileThePageLoadsReachesTheLoadedPage) {
  EnsureApplication();
  const auto folder = WriteBridgePage("web_view_early",
                                      "var server = '';"
                                      "function setServer(s) { server = s; }"
                                      "function ask() { hostSend('trace:' + server); }");

  RecordingSink sink;
  {
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    view->Navigate(CString(Utf8ToWide((folder / "page.htm").string())));
    EXPECT_TRUE(view->CallScript(L"setServer", {L"http://127.0.0.1:9"}));
    EXPECT_TRUE(sink.loaded);
    EXPECT_TRUE(view->CallScript(L"ask", {}));
    ASSERT_FALSE(sink.commands.empty());
    EXPECT_EQ(sink.commands.back(), L"trace:http://127.0.0.1:9");
  }
  std::filesystem::remove_all(folder);
}

// A script that slipped into one of our pages (a value put into the page as
// markup, say) tries to read local files and to post elsewhere: the view
// gives local pages no file access, and lets a page connect to the service
// the host named and nowhere else.
TEST(WebEngineViewDisplayTest, ALocalPageReadsNoFileAndConnectsOnlyToItsService) {
  EnsureApplication();
  const auto folder = std::filesystem::temp_directory_path() / ("web_policy_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy(std::string(QV_SYSTEM_DIR) + "/pages", folder / "pages",
                        std::filesystem::copy_options::recursive);
  std::ofstream(folder / "secret.txt") << "the user's secret";
  std::ofstream(folder / "pages" / "slip.js")
      << "function probe(how, address) {\n"
      << "  var read = function (t) { hostSend('read:' + address + ':' + t); };\n"
      << "  var refused = function () { hostSend('refused:' + address); };\n"
      << "  if (how === 'fetch') { fetch(address).then(function (r) { return r.text(); }).then(read, refused); return; }\n"
      << "  try { var x = new XMLHttpRequest(); x.open('GET', address);\n"
      << "        x.onload = function () { read(x.responseText); }; x.onerror = refused; x.send(); }\n"
      << "  catch (e) { refused(); }\n"
      << "}\n";

  LoopbackServer service;
  service.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_content("service-ok", "text/plain");
  });
  std::atomic<int> leaked{0};
  LoopbackServer elsewhere;
  elsewhere.Routes().Get(".*", [&leaked](const httplib::Request&, httplib::Response& res) {
    ++leaked;
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_content("posted", "text/plain");
  });
  const std::string secret = "file://" + (folder / "secret.txt").string();
  const CString origin(Utf8ToWide(service.Origin()));

  // A page of ours that lacks a policy still reads no file: the view refuses.
  std::ofstream(folder / "pages" / "bare.htm")
      << "<!DOCTYPE html><html><head><meta charset='utf-8'>"
      << "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
      << "<script src='qrc:///host/host_bridge.js'></script><script src='slip.js'></script></head><body></body></html>";
  {
    RecordingSink sink;
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    view->Navigate(CString(Utf8ToWide((folder / "pages" / "bare.htm").string())));
    ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
    for (const char* how : {"fetch", "xhr"}) {
      for (const std::string& address : {secret, std::string("file:///etc/passwd")}) {
        SCOPED_TRACE(std::string("page without a policy: ") + how + " " + address);
        sink.commands.clear();
        ASSERT_TRUE(view->CallScript(L"probe", {CString(Utf8ToWide(how)), CString(Utf8ToWide(address))}));
        ASSERT_TRUE(WaitUntil([&] { return !sink.commands.empty(); }));
        EXPECT_EQ(sink.commands.front(), CString(Utf8ToWide("refused:" + address)));
      }
    }
  }

  const struct {
    const char* page;
    std::function<void(host_sdk::IPageView&)> setService;
  } pages[] = {
      {"flickr/search.htm", [&](host_sdk::IPageView& v) { v.CallScript(L"SetServiceAddress", {origin, origin}); }},
      {"picasa/PicasaSearch.htm", [&](host_sdk::IPageView& v) { v.CallScript(L"SetFeedAddress", {origin}); }},
      {"freesound/FreeSound_Search.htm", [&](host_sdk::IPageView& v) { v.CallScript(L"SetServerURL", {origin}); }},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.page);
    // The slip: one more script in the page, beside the page's own.
    const auto file = folder / "pages" / page.page;
    std::ifstream in(file);
    std::string html((std::istreambuf_iterator<char>(in)), {});
    html.replace(html.find("</head>"), 7, "<script src='slip.js'></script></head>");
    std::ofstream(file) << html;
    std::filesystem::copy_file(folder / "pages" / "slip.js", file.parent_path() / "slip.js",
                               std::filesystem::copy_options::overwrite_existing);

    RecordingSink sink;
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    view->Navigate(CString(Utf8ToWide(file.string())));
    ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
    ASSERT_TRUE(sink.loadedOk);
    // The host names the service to the view, as the dialogs do, and to the page.
    view->LimitConnections({origin});
    page.setService(*view);
    const struct {
      const char* how;
      std::string address;
      bool answered;
    } probes[] = {
        {"fetch", secret, false},
        {"xhr", secret, false},
        {"fetch", "file:///etc/passwd", false},
        {"xhr", "file:///etc/passwd", false},
        {"fetch", elsewhere.Origin() + "/leak?what=secret", false},
        {"xhr", elsewhere.Origin() + "/leak?what=secret", false},
        {"fetch", service.Origin() + "/ok", true},
        {"xhr", service.Origin() + "/ok", true},
    };
    for (const auto& probe : probes) {
      SCOPED_TRACE(std::string(probe.how) + " " + probe.address);
      sink.commands.clear();
      ASSERT_TRUE(view->CallScript(L"probe", {CString(Utf8ToWide(probe.how)), CString(Utf8ToWide(probe.address))}));
      const CString read(Utf8ToWide("read:" + probe.address + ":"));
      const CString refused(Utf8ToWide("refused:" + probe.address));
      ASSERT_TRUE(WaitUntil([&] { return !sink.commands.empty(); }));
      const CString& said = sink.commands.front();
      if (probe.answered)
        EXPECT_EQ(said, read + L"service-ok");
      else
        EXPECT_EQ(said, refused) << WideToUtf8(said.View());
    }
    EXPECT_EQ(leaked, 0);
  }
  std::filesystem::remove_all(folder);
}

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

std::string Signature(const std::string& base, const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
       base.size(), digest, &size);
  unsigned char out[64] = {};
  EVP_EncodeBlock(out, digest, static_cast<int>(size));
  return reinterpret_cast<char*>(out);
}

// Our own-photos page, as shipped, asks for a request token: it has the
// host sign the request, and the service stand-in checks the signature.
TEST(WebEngineViewDisplayTest, ShippedSignInPageSignsItsRequestThroughTheHost) {
  EnsureApplication();
  std::atomic<int> verified{0};
  // The service stand-in on 127.0.0.1.
  LoopbackServer service;
  ASSERT_GT(service.Port(), 0);
  const std::string origin = service.Origin();
  service.Routes().Get("/services/oauth/request_token", [&verified, origin](const httplib::Request& r,
                                                                            httplib::Response& res) {
    std::string joined;
    for (const auto& [name, value] : r.params) {
      if (name == "oauth_signature") continue;
      joined += (joined.empty() ? "" : "&") + Encode(name) + "=" + Encode(value);
    }
    const std::string base = "GET&" + Encode(origin + r.path) + "&" + Encode(joined);
    const auto param = [&](const char* name) { return r.has_param(name) ? r.get_param_value(name) : std::string(); };
    const bool ok = param("oauth_signature") == Signature(base, "0123456789abcdef&") &&
                    param("oauth_consumer_key") == "0123456789abcdef0123456789abcdef";
    verified += ok;
    res.status = ok ? 200 : 401;
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_content(ok ? "oauth_callback_confirmed=true&oauth_token=RT&oauth_token_secret=S"
                       : "oauth_problem=signature_invalid",
                    "text/plain");
  });
  struct SigningSink : RecordingSink {
    host_sdk::IPageView* view = nullptr;
    void OnPageCommand(const CString& command, const CString& pageAddress) override {
      RecordingSink::OnPageCommand(command, pageAddress);
      if (command.Find(L"Sign:") != 0) return;
      const std::string payload = WideToUtf8(command.Mid(5).View());
      const auto at = payload.find('@');
      view->CallScript(L"setSign", {CString(Utf8ToWide(Signature(payload.substr(at + 1), payload.substr(0, at))))});
    }
  } sink;
  auto view = host_sdk::MakeWebEngineView(nullptr);
  sink.view = view.get();
  view->SetSink(&sink);
  view->Navigate(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/pages/flickr/user.htm")));
  ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
  EXPECT_TRUE(view->CallScript(L"SetAPIKey", {L"0123456789abcdef0123456789abcdef"}));
  EXPECT_TRUE(view->CallScript(L"SetSecret", {L"0123456789abcdef"}));
  const CString address(Utf8ToWide(origin));
  EXPECT_TRUE(view->CallScript(L"SetServiceAddress", {address, address}));
  EXPECT_TRUE(view->CallScript(L"FlickrLogin", {}));
  auto answered = [&] {
    for (const CString& c : sink.commands)
      if (c.Find(L"Oauth1:") == 0) return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil(answered));
  EXPECT_EQ(verified, 1);
  EXPECT_EQ(sink.commands.back(), L"Oauth1:oauth_callback_confirmed=true&oauth_token=RT&oauth_token_secret=S");
  // The page is ours: it left its file for nothing else.
  for (const CString& address : sink.navigations) EXPECT_EQ(address.Find(L"file://"), 0);
}

}  // namespace
}  // namespace web_display_test
