/*
 * Tests a cache of template facts keyed by GUID. A single worker thread fills the cache from the
 * community service and posts WM_PV_TEMPLATE_INFO_READY to the room window once per finished key.
 * The fixture gives the fetcher a RecordingWindow that writes each message it receives into a
 * journal, and pumps a message loop to wait for those messages. CommunityPeer serves canned
 * replies per key, can hold a reply so a test can see the in-flight state, and records every
 * request. Another test feeds reply strings straight to ParseGuidReply.
 */
#include "online/community/pv_template_info_fetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/tests/support/recording_window.h"
#include "library_frame/room_base.h"
#include "online/community/tests/support/community_peer.h"

namespace community_test {
namespace {

using host_sdk_test::Journal;
using host_sdk_test::RecordingWindow;

// Shapes a reply like the service's. An XML declaration and comments come before and inside the
// root, and an unrelated element follows, so the parser must skip them. Fields go in verbatim,
// which lets a test send figures that are not numbers.
std::string Facts(const std::string& page, const std::string& downloads, const std::string& rating) {
  return "<?xml version=\"1.0\"?><!-- facts --><Pip><!-- x --><PIPurl>" + page +
         "</PIPurl><STATISTICS><DownloadCount>" + downloads + "</DownloadCount><ratingScore>" + rating +
         "</ratingScore></STATISTICS><other>1</other></Pip>";
}

// Little-endian UTF-16 with its byte-order mark.
std::string Utf16(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

class TemplateInfoFetcherTest : public ::testing::Test {
 protected:
  // The room window is created up front so the fetcher has a live window to post to.
  TemplateInfoFetcherTest() : room_("room", journal_) { room_.CreateTop(); }

  // Counts every ready message in the journal, whichever key it was for.
  std::size_t ReadyCount() const {
    return std::count_if(journal_.begin(), journal_.end(), [](const host_sdk_test::Received& r) {
      return r.message == WM_PV_TEMPLATE_INFO_READY;
    });
  }
  // The room's GUI thread runs until count messages arrived.
  void WaitReady(std::size_t count) {
    loop_.RunUntil([&] { return ReadyCount() >= count; });
  }
  // Pumps until nothing is pending, so a stray late message would show up in ReadyCount.
  void Drain() {
    while (loop_.PumpPending()) {
    }
  }
  // Reads the decoded guid parameter of each request in arrival order, which shows both the fetch
  // order and any repeated asks.
  std::vector<std::string> AskedKeys() const {
    std::vector<std::string> keys;
    for (const ReceivedRequest& r : community.peer.Requests()) keys.push_back(r.Param("guid"));
    return keys;
  }

  host_sdk::MessageLoop loop_;
  CommunityPeer community;
  // Declared before room_, which holds it, so the journal is built before the window and outlives
  // it.
  Journal journal_;
  RecordingWindow room_;
};

TEST_F(TemplateInfoFetcherTest, WorkerFetchesAKeyOnceAndTheRoomHearsWhenItArrived) {
  PeerReply held{200, Facts("http://site/pip/77", "1500", "3.75"), "text/xml"};
  // The peer does not answer until Release, so the test can look at the key while its request is
  // in flight.
  held.hold = PeerReply::Hold::BeforeReply;
  community.SetTemplate("{77-A}", held);
  CPVTemplateInfoFetcher fetcher(&room_);
  PlaventaTemplateInfo info;
  info.Key = L"untouched";
  // The first miss returns false and leaves info untouched; the sentinel Key proves nothing was
  // copied.
  EXPECT_FALSE(fetcher.GetTemplateInfo(info, L"{77-A}"));
  EXPECT_EQ(info.Key, L"untouched");
  // A held request means the worker has already taken the key off the queue.
  ASSERT_TRUE(community.peer.WaitUntilHeld(1));
  // Queued and being fetched: known, not fetched yet.
  EXPECT_TRUE(fetcher.GetTemplateInfo(info, L"{77-A}"));
  EXPECT_EQ(info.Key, L"{77-A}");
  EXPECT_EQ(info.Fetched, 0);
  EXPECT_TRUE(info.PipUrl.IsEmpty());
  community.peer.Release();
  WaitReady(1);
  EXPECT_TRUE(fetcher.GetTemplateInfo(info, L"{77-A}"));
  EXPECT_EQ(info.Fetched, 1);
  EXPECT_EQ(info.PipUrl, L"http://site/pip/77");
  EXPECT_EQ(info.DownloadCount, 1500);
  EXPECT_FLOAT_EQ(info.RatingScore, 3.75f);

  ASSERT_EQ(community.peer.RequestCount(), 1u);
  const ReceivedRequest r = community.peer.Requests()[0];
  EXPECT_EQ(r.method, "GET");
  // The braces are percent-encoded in the raw target, while Param below returns them decoded.
  EXPECT_EQ(r.target, "/servlet/GetEffectByGUIDForQNV?guid=%7B77-A%7D&token=" + std::string(kToken) +
                          "&uuid=" + kInstallationId);
  EXPECT_EQ(r.Param("guid"), "{77-A}");
  EXPECT_EQ(r.Header("User-Agent"), "Cinevold");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  // After a full drain there is still one ready message, so the key was neither fetched nor
  // announced twice.
  Drain();
  EXPECT_EQ(ReadyCount(), 1u);
}

TEST_F(TemplateInfoFetcherTest, WorkerTakesKeysInOrderWithOneMessageEach) {
  community.SetTemplate("k1", PeerReply{200, Facts("http://site/1", "1", "1.5"), "text/xml"});
  // The 500 status carries a well-formed body, so an empty result shows that the status alone
  // rejects it.
  community.SetTemplate("k2", PeerReply{500, Facts("http://site/2", "2", "2"), "text/xml"});
  community.SetTemplate("k3", PeerReply{200, "<result>unknown key</result>", "text/xml"});
  community.SetTemplate("k4", PeerReply{200, Facts("http://site/4", "many", "high"), "text/xml"});
  CPVTemplateInfoFetcher fetcher(&room_);
  PlaventaTemplateInfo info;
  // All four calls are misses that only queue their keys, so their return values are ignored.
  for (const wchar_t* key : {L"k1", L"k2", L"k3", L"k4"}) fetcher.GetTemplateInfo(info, key);
  WaitReady(4);
  EXPECT_EQ(AskedKeys(), (std::vector<std::string>{"k1", "k2", "k3", "k4"}));
  struct Expect {
    const wchar_t* key;
    const wchar_t* page;
    int downloads;
    float rating;
  };
  const Expect expected[] = {
      {L"k1", L"http://site/1", 1, 1.5f},
      {L"k2", L"", 0, 0.0f},               // an error status brings nothing
      {L"k3", L"", 0, 0.0f},               // the service does not know the key
      {L"k4", L"http://site/4", 0, 0.0f},  // figures that are not numbers read as 0
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(WideToUtf8(e.key));
    ASSERT_TRUE(fetcher.GetTemplateInfo(info, e.key));
    EXPECT_EQ(info.Key, e.key);
    EXPECT_EQ(info.Fetched, 1);
    EXPECT_EQ(info.PipUrl, e.page);
    EXPECT_EQ(info.DownloadCount, e.downloads);
    EXPECT_FLOAT_EQ(info.RatingScore, e.rating);
  }
  // Fetched keys are not asked again, whatever their answer was.
  Drain();
  EXPECT_EQ(community.peer.RequestCount(), 4u);
  EXPECT_EQ(ReadyCount(), 4u);
}

TEST_F(TemplateInfoFetcherTest, WorkerDropsAKeyClearedWhileItWasFetched) {
  PeerReply held{200, Facts("http://site/old", "5", "5"), "text/xml"};
  held.hold = PeerReply::Hold::BeforeReply;
  community.SetTemplate("old", held);
  community.SetTemplate("next", PeerReply{200, Facts("http://site/next", "6", "4"), "text/xml"});
  CPVTemplateInfoFetcher fetcher(&room_);
  PlaventaTemplateInfo info;
  fetcher.GetTemplateInfo(info, L"old");
  ASSERT_TRUE(community.peer.WaitUntilHeld(1));
  // Clear runs while "old" is still held at the peer, so its answer arrives after the key was
  // dropped.
  fetcher.Clear();
  community.peer.Release();
  // One worker, one key at a time: "next" is answered after "old" was dropped.
  fetcher.GetTemplateInfo(info, L"next");
  WaitReady(1);
  Drain();
  EXPECT_EQ(ReadyCount(), 1u);
  ASSERT_TRUE(fetcher.GetTemplateInfo(info, L"next"));
  EXPECT_EQ(info.PipUrl, L"http://site/next");
  // The cleared key is asked again on its next miss.
  EXPECT_FALSE(fetcher.GetTemplateInfo(info, L"old"));
  WaitReady(2);
  EXPECT_EQ(AskedKeys(), (std::vector<std::string>{"old", "next", "old"}));
  ASSERT_TRUE(fetcher.GetTemplateInfo(info, L"old"));
  EXPECT_EQ(info.PipUrl, L"http://site/old");
}

TEST_F(TemplateInfoFetcherTest, WorkerWithoutNetworkMarksEveryKeyFetchedAndEmpty) {
  // Without network the worker sends nothing, yet each key is still marked fetched and announced.
  community.SetNetwork(false);
  community.SetTemplate("a", PeerReply{200, Facts("http://site/a", "1", "1"), "text/xml"});
  CPVTemplateInfoFetcher fetcher(&room_);
  PlaventaTemplateInfo info;
  fetcher.GetTemplateInfo(info, L"a");
  fetcher.GetTemplateInfo(info, L"b");
  WaitReady(2);
  for (const wchar_t* key : {L"a", L"b"}) {
    ASSERT_TRUE(fetcher.GetTemplateInfo(info, key));
    EXPECT_EQ(info.Fetched, 1);
    EXPECT_TRUE(info.PipUrl.IsEmpty());
  }
  EXPECT_EQ(community.peer.RequestCount(), 0u);
}

TEST_F(TemplateInfoFetcherTest, WorkerEndsWhenTheFetcherGoesIdleOrBusy) {
  PeerReply held{200, Facts("http://site/slow", "1", "1"), "text/xml"};
  held.hold = PeerReply::Hold::BeforeReply;
  community.SetTemplate("slow", held);
  struct Case {
    const char* name;
    bool busy;
  };
  // The fetcher is destroyed once while its worker waits for keys, and once while it is blocked in
  // a held request. Either way the scope must end without hanging, and no ready message may reach
  // the room.
  for (const Case& c : {Case{"waiting for keys", false}, Case{"in a slow request", true}}) {
    SCOPED_TRACE(c.name);
    const std::size_t before = community.peer.RequestCount();
    {
      CPVTemplateInfoFetcher fetcher(&room_);
      if (c.busy) {
        PlaventaTemplateInfo info;
        fetcher.GetTemplateInfo(info, L"slow");
        // Waiting for the request to arrive ensures the worker is inside it when the fetcher goes
        // out of scope.
        ASSERT_TRUE(community.peer.WaitForRequests(before + 1));
      }
    }
    Drain();
    EXPECT_EQ(ReadyCount(), 0u);
  }
  // A fetcher made without a room fetches all the same, silently.
  community.SetTemplate("quiet", PeerReply{200, Facts("http://site/q", "3", "3"), "text/xml"});
  const std::size_t before = community.peer.RequestCount();
  // Without a room there is nowhere to post, so the test can only see the request itself;
  // StopThread ends the worker explicitly.
  CPVTemplateInfoFetcher fetcher(nullptr);
  PlaventaTemplateInfo info;
  fetcher.GetTemplateInfo(info, L"quiet");
  ASSERT_TRUE(community.peer.WaitForRequests(before + 1));
  fetcher.StopThread();
  Drain();
  EXPECT_EQ(ReadyCount(), 0u);
}

// ParseGuidReply matches the Pip root and its children case-insensitively, as with Pip/PIPurl and
// PIP/pipURL. A different root, a truncated document or an empty string gives empty fields, and a
// UTF-16 byte-order mark is decoded.
TEST(TemplateInfoReplyTest, OnlyTheFirstPipElementCounts) {
  struct Case {
    const char* name;
    std::string reply;
    const wchar_t* page;
    int downloads;
  };
  const Case cases[] = {
      {"mixed case with comments", Facts("http://site/a", "12", "2"), L"http://site/a", 12},
      {"first of two", "<PIP><pipURL>first</pipURL></PIP>", L"first", 0},
      {"empty", "", L"", 0},
      {"not xml", "<PIP><pipURL>cut", L"", 0},
      {"another element", "<PIPs><PIP><pipURL>nested</pipURL></PIP></PIPs>", L"", 0},
      {"utf-16 with byte-order mark", Utf16(L"<PIP><pipURL>\u00e9</pipURL></PIP>"), L"\u00e9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlaventaTemplateInfo info = CPVTemplateInfoFetcher::ParseGuidReply(c.reply);
    EXPECT_EQ(info.PipUrl, c.page);
    EXPECT_EQ(info.DownloadCount, c.downloads);
    // The parser leaves Fetched at 0, so marking a key done must happen outside ParseGuidReply.
    EXPECT_EQ(info.Fetched, 0);
  }
}

}  // namespace
}  // namespace community_test
