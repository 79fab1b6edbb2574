// The album and sound pages we ship, in the real browser view, against
// stand-ins of their services on 127.0.0.1: the script calls the dialogs
// make and the commands the pages send back.

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host_sdk/web/engine/tests/support/page_view_harness.h"
#include "host_sdk/web/engine/web_engine_view.h"
#include "test_support/net/socket_peers.h"

namespace web_display_test {
namespace {

using host_sdk::test::ClosingPeer;

// A service stand-in that answers pages loaded from files and keeps the
// requests it was sent.
class StandIn {
 public:
  // The catch-all OPTIONS route answers the browser's preflight with 204 and open CORS headers
  // that allow an Authorization header. A page that sends such a header from another origin needs
  // this answer before its GET can go out.
  StandIn() {
    server_.Routes().Options(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Access-Control-Allow-Headers", "Authorization");
      res.status = 204;
    });
  }
  // Each GET route copies the request into seen_ under the mutex before it answers. The server
  // thread records while the test thread reads through Seen(). The reply carries an open CORS
  // origin so the page may read the JSON body.
  void Get(const std::string& path, std::function<std::string(const httplib::Request&)> answer) {
    server_.Routes().Get(path, [this, answer](const httplib::Request& r, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(r);
      }
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_content(answer(r), "application/json");
    });
  }
  std::string Origin() const { return server_.Origin(); }
  // Returns a copy taken under the lock, so callers can index or call back() on it without holding
  // the mutex. Entries keep the order in which the handlers ran.
  std::vector<httplib::Request> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<httplib::Request> seen_;
  // Last, so that it stops serving before what its handlers use goes.
  LoopbackServer server_;
};

// An absent parameter compares as the empty string. A request without "tag" therefore fails the
// "beach" check instead of needing its own branch.
std::string Param(const httplib::Request& r, const char* name) {
  return r.has_param(name) ? r.get_param_value(name) : std::string();
}

TEST(DownloadPagesDisplayTest, AlbumSearchPageListsSelectsAndReportsItsPhotos) {
  EnsureApplication();
  StandIn service;
  // Two photos and three pages come back only for tag "beach"; any other tag gets an empty list.
  // The asserted counts therefore also prove that the page sent the tag it was given.
  service.Get("/search", [](const httplib::Request& r) {
    if (Param(r, "tag") != "beach") return std::string(R"({"photos":[],"page":1,"pages":0})");
    return std::string(
        R"({"photos":[{"id":"p1","title":"Beach.JPG","owner":"ann","url":"http://x/1.jpg"},)"
        R"({"id":"p2","title":"Sea View","owner":"bob","url":"http://x/2.jpg"}],"page":1,"pages":3})");
  });
  RecordingSink sink;
  auto view = host_sdk::MakeWebEngineView(nullptr);
  view->SetSink(&sink);
  view->Navigate(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/pages/picasa/PicasaSearch.htm")));
  ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
  ASSERT_TRUE(sink.loadedOk);
  // The feed address is set before SearchTag so that the search is sent to this service's origin.
  EXPECT_TRUE(view->CallScript(L"SetFeedAddress", {CString(Utf8ToWide(service.Origin()))}));
  EXPECT_TRUE(view->CallScript(L"SetAuthString", {L"tok-9"}));
  EXPECT_TRUE(view->CallScript(L"SearchTag", {L"beach", L"1"}));
  // The selection count comes last, after the page numbers.
  ASSERT_TRUE(WaitUntil([&] { return sink.Has(L"UpdateCurSelectCount:0"); }));
  EXPECT_TRUE(sink.Has(L"UpdateTotalPageInfo:3"));
  EXPECT_TRUE(sink.Has(L"UpdateCurPageInfo:1"));
  ASSERT_FALSE(service.Seen().empty());
  // back() is the newest request, the search. The token from SetAuthString must arrive wrapped as
  // "GoogleLogin auth=tok-9".
  EXPECT_EQ(service.Seen().back().get_header_value("Authorization"), "GoogleLogin auth=tok-9");

  EXPECT_TRUE(view->CallScript(L"SelectedAllPhoto", {}));
  EXPECT_TRUE(sink.Has(L"UpdateCurSelectCount:2"));
  // Clearing here makes the indices below count from the download: 0 and 1 are the two add
  // commands, so the three getter replies land at 2, 3 and 4.
  sink.commands.clear();
  EXPECT_TRUE(view->CallScript(L"DownloadSelectedPhoto", {}));
  EXPECT_EQ(sink.commands, (std::vector<CString>{L"add:p1", L"add:p2"}));
  EXPECT_TRUE(view->CallScript(L"GetPhotoTitle", {L"p2"}));
  EXPECT_TRUE(view->CallScript(L"GetPhotoUrl", {L"p1"}));
  EXPECT_TRUE(view->CallScript(L"GetPhotoUser", {L"p1"}));
  // The title comes back percent-encoded: the space in "Sea View" becomes %20.
  EXPECT_EQ(sink.commands.at(2), L"GetTitle:Sea%20View");
  EXPECT_EQ(sink.commands.at(3), L"GetPhotoURL:http://x/1.jpg");
  EXPECT_EQ(sink.commands.at(4), L"GetPhotoUser:ann");
}

// Picks outlive the page they were made on: after moving on, the count
// holds them all, the page offers Select all for each listing, undoing it
// drops only the page's own, and the download lists and resolves every pick.
TEST(DownloadPagesDisplayTest, AlbumPagesKeepThePicksOfEveryPageForTheDownload) {
  EnsureApplication();
  StandIn service;
  // Only page=2 gets p3; any other value, or none, gets p1 and p2. Either answer reports two pages
  // in all.
  service.Get("/search", [](const httplib::Request& r) {
    if (Param(r, "page") == "2")
      return std::string(
          R"({"photos":[{"id":"p3","title":"Dune","owner":"cy","url":"http://x/3.jpg"}],"page":2,"pages":2})");
    return std::string(
        R"({"photos":[{"id":"p1","title":"Beach","owner":"ann","url":"http://x/1.jpg"},)"
        R"({"id":"p2","title":"Sea","owner":"bob","url":"http://x/2.jpg"}],"page":1,"pages":2})");
  });
  RecordingSink sink;
  // Yields the newest command as UTF-8, or an empty string when none was sent, so comparisons need
  // no size check.
  const auto last = [&] {
    return sink.commands.empty() ? std::string() : WideToUtf8(sink.commands.back().View());
  };
  auto view = host_sdk::MakeWebEngineView(nullptr);
  view->SetSink(&sink);
  view->Navigate(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/pages/picasa/PicasaSearch.htm")));
  ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
  EXPECT_TRUE(view->CallScript(L"SetFeedAddress", {CString(Utf8ToWide(service.Origin()))}));
  EXPECT_TRUE(view->CallScript(L"SearchTag", {L"beach", L"1"}));
  ASSERT_TRUE(WaitUntil([&] { return sink.Has(L"UpdateCurSelectCount:0"); }));
  EXPECT_TRUE(sink.Has(L"EnableSelectAllButton:1"));
  EXPECT_TRUE(view->CallScript(L"SelectedAllPhoto", {}));
  // Select all on page 1 picks p1 and p2, so the count is 2.
  EXPECT_EQ(last(), "UpdateCurSelectCount:2");

  sink.commands.clear();
  // Commands are cleared first, so the checks below see only what the page sent while moving to
  // page 2.
  EXPECT_TRUE(view->CallScript(L"OnButtonNext", {}));
  ASSERT_TRUE(WaitUntil([&] { return sink.Has(L"UpdateCurPageInfo:2"); }));
  // A script call travels behind every command the page sent before it.
  view->CallScript(L"trace", {L"end"});
  ASSERT_EQ(last(), "trace:end");
  sink.commands.pop_back();
  EXPECT_TRUE(sink.Has(L"EnableSelectAllButton:1"));
  // The count is still 2 after the move, so the picks from page 1 survived the new listing.
  EXPECT_EQ(last(), "UpdateCurSelectCount:2");
  EXPECT_TRUE(view->CallScript(L"SelectedAllPhoto", {}));
  // Page 2 adds p3 for 3. Undoing it below drops only p3 and goes back to 2. Selecting again
  // restores all three picks for the download.
  EXPECT_EQ(last(), "UpdateCurSelectCount:3");
  EXPECT_TRUE(view->CallScript(L"UnSelectedAllPhoto", {}));
  EXPECT_EQ(last(), "UpdateCurSelectCount:2");
  EXPECT_TRUE(view->CallScript(L"SelectedAllPhoto", {}));

  sink.commands.clear();
  EXPECT_TRUE(view->CallScript(L"DownloadSelectedPhoto", {}));
  std::vector<std::string> listed;
  for (const CString& c : sink.commands) listed.push_back(WideToUtf8(c.View()));
  // The download lists picks from both pages in order, p1 and p2 from page 1 ahead of p3 from page
  // 2.
  EXPECT_EQ(listed, (std::vector<std::string>{"add:p1", "add:p2", "add:p3"}));
  // A pick of page 1 resolves while page 2 is shown.
  EXPECT_TRUE(view->CallScript(L"GetPhotoUrl", {L"p1"}));
  EXPECT_TRUE(view->CallScript(L"GetPhotoTitle", {L"p2"}));
  // Three adds plus two getter replies make five commands, so indices 3 and 4 are the URL and
  // title replies.
  ASSERT_EQ(sink.commands.size(), 5u);
  EXPECT_EQ(WideToUtf8(sink.commands[3].View()), "GetPhotoURL:http://x/1.jpg");
  EXPECT_EQ(WideToUtf8(sink.commands[4].View()), "GetTitle:Sea");
}

TEST(DownloadPagesDisplayTest, SoundSearchPageAppliesItsFiltersAndQueuesTheSelection) {
  EnsureApplication();
  StandIn service;
  // The origin is read first so the answer lambda can embed it in the download URL. The queued
  // item below must carry that URL back unchanged.
  const std::string origin = service.Origin();
  service.Get("/apiv2/search/text/", [origin](const httplib::Request&) {
    // The page turns the count of 45 into the three total pages asserted below, though only one
    // result is returned.
    return R"({"count":45,"results":[{"id":1,"name":"rain drops.wav","filesize":1234,"download":")" + origin +
           R"(/sounds/1.wav"}]})";
  });
  RecordingSink sink;
  auto view = host_sdk::MakeWebEngineView(nullptr);
  view->SetSink(&sink);
  view->Navigate(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/pages/freesound/FreeSound_Search.htm")));
  ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
  ASSERT_TRUE(sink.loadedOk);
  EXPECT_TRUE(view->CallScript(L"SetServerURL", {CString(Utf8ToWide(origin))}));
  EXPECT_TRUE(view->CallScript(L"SetAPIKey", {L"00112233445566778899aabbccddeeff"}));
  EXPECT_TRUE(view->CallScript(L"EnableSearchDescriptions", {L"0"}));
  EXPECT_TRUE(view->CallScript(L"FreeSoundSearch", {L"rain"}));
  ASSERT_TRUE(WaitUntil([&] { return sink.Has(L"UpdateCurSelectCount:0"); }));
  EXPECT_TRUE(sink.Has(L"UpdateTotalPageInfo:3"));
  EXPECT_TRUE(sink.Has(L"UpdateCurPageInfo:1"));
  // The first recorded request is the search. It must carry the term as query and the key as
  // token. Description is 0 from EnableSearchDescriptions, and tags is 1 although no call here set
  // it.
  const httplib::Request asked = service.Seen().at(0);
  EXPECT_EQ(Param(asked, "query"), "rain");
  EXPECT_EQ(Param(asked, "token"), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(Param(asked, "description"), "0");
  EXPECT_EQ(Param(asked, "tags"), "1");

  EXPECT_TRUE(view->CallScript(L"SelectedAll", {}));
  EXPECT_TRUE(sink.Has(L"UpdateCurSelectCount:1"));
  sink.commands.clear();
  EXPECT_TRUE(view->CallScript(L"DownloadSelectedSound", {}));
  // A queued item joins the download URL, the percent-encoded name and the file size with "|". A
  // bare "download:" follows it.
  const CString item = CString(Utf8ToWide("add:" + origin + "/sounds/1.wav|rain%20drops.wav|1234"));
  EXPECT_EQ(sink.commands, (std::vector<CString>{item, L"download:"}));
}

// A search or sign-in whose service does not answer tells the dialog so,
// and never reports an empty result ("1 / 0", "nothing matches") in its place.
TEST(DownloadPagesDisplayTest, PagesSayTheServiceCannotBeReachedInsteadOfAnEmptyResult) {
  EnsureApplication();
  // Three failures are tried: a refused connection, a peer that accepts and closes without
  // answering, and a 503. The 503 body looks like a valid empty result, so a page that ignored the
  // status would report zero pages.
  const std::string refused = "http://" + host_sdk::test::RefusedHostPort();
  ClosingPeer closing;
  LoopbackServer failing;
  failing.Routes().Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", "*");
    res.status = 503;
    res.set_content(R"({"photos":[],"page":1,"pages":0})", "application/json");
  });
  const struct {
    const char* name;
    std::string origin;
  } peers[] = {{"refused", refused}, {"closed without an answer", closing.Origin()}, {"server error", failing.Origin()}};
  struct Page {
    const char* name;
    const char* file;
    std::function<void(host_sdk::IPageView&, const CString& origin)> ask;
    const wchar_t* answer;  // what the page sends when the service answers
  };
  // Each entry sets its page's service address and key, then starts the request. The answer field
  // holds the prefix the page would send on success.
  const Page pages[] = {
      {"photo search", "flickr/search.htm",
       [](host_sdk::IPageView& v, const CString& origin) {
         v.CallScript(L"SetServiceAddress", {origin, origin});
         v.CallScript(L"SetAPIKey", {L"0123456789abcdef0123456789abcdef"});
         v.CallScript(L"Search", {L"beach", L"1"});
       },
       L"UpdateTotalPageInfo:"},
      {"photo sign-in", "flickr/user.htm",
       [](host_sdk::IPageView& v, const CString& origin) {
         v.CallScript(L"SetServiceAddress", {origin, origin});
         v.CallScript(L"SetAPIKey", {L"0123456789abcdef0123456789abcdef"});
         v.CallScript(L"SetSecret", {L"0123456789abcdef"});
         v.CallScript(L"FlickrLogin", {});
       },
       L"Oauth1:"},
      {"sound search", "freesound/FreeSound_Search.htm",
       [](host_sdk::IPageView& v, const CString& origin) {
         v.CallScript(L"SetServerURL", {origin});
         v.CallScript(L"SetAPIKey", {L"00112233445566778899aabbccddeeff"});
         v.CallScript(L"FreeSoundSearch", {L"rain"});
       },
       L"UpdateTotalPageInfo:"},
      {"album search", "picasa/PicasaSearch.htm",
       [](host_sdk::IPageView& v, const CString& origin) {
         v.CallScript(L"SetFeedAddress", {origin});
         v.CallScript(L"SearchTag", {L"beach", L"1"});
       },
       L"UpdateTotalPageInfo:"},
  };
  // Every page runs against every peer with a fresh view and sink, 4 × 3 = 12 runs. SCOPED_TRACE
  // names the pair in any failure message.
  for (const Page& page : pages) {
    for (const auto& peer : peers) {
      SCOPED_TRACE(std::string(page.name) + ", " + peer.name);
      RecordingSink sink;
      auto view = host_sdk::MakeWebEngineView(nullptr);
      view->SetSink(&sink);
      view->Navigate(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/pages/" + page.file)));
      ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
      page.ask(*view, CString(Utf8ToWide(peer.origin)));
      // The sign-in waits for the host's signature of its request.
      ASSERT_TRUE(WaitUntil([&] {
        bool sign = false;
        for (const CString& c : sink.commands) sign = sign || c.Find(L"Sign:") == 0;
        if (sign) {
          sink.commands.clear();
          view->CallScript(L"setSign", {L"c2lnbmF0dXJl"});
        }
        return sink.Has(L"Unreachable:");
      }));
      // A script call travels behind every command sent before it.
      view->CallScript(L"trace", {L"end"});
      // Find returning 0 means the command starts with the prefix. No command may begin with the
      // page's success prefix, such as an "UpdateTotalPageInfo:" of zero.
      for (const CString& c : sink.commands)
        EXPECT_NE(c.Find(page.answer), 0) << WideToUtf8(c.View());
    }
  }
  // Each of the four pages runs once against the closing peer and must have connected to it, so it
  // accepted at least four connections.
  EXPECT_GE(closing.Accepted(), 4);
}

}  // namespace
}  // namespace web_display_test
