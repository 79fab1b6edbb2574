/*
 * Tests CPlaventaQuery against a local CommunityPeer service. Each test registers replies and
 * files on the peer, starts a query owned by a recording window, and pumps the GUI message loop
 * until WM_PV_QUERY_DONE arrives. It then checks the requests the peer received, the items the
 * query holds and the files under the download folder. The cases cover list and category requests,
 * item and preview parsing, folder naming for untrusted ids, cancelling a running worker, direct
 * file downloads, what reaches the trace, and the https connection to the service.
 */
#include "online/community/plaventa_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/tests/support/recording_window.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/test_authority.h"
#include "online/community/tests/support/community_peer.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_test::Journal;
using host_sdk_test::RecordingWindow;

// Both helpers convert a CString through UTF-8 so it can be compared with std::string and
// filesystem paths.
fs::path PathOf(const CString& path) { return fs::path(WideToUtf8(path.View())); }
std::string Text(const CString& text) { return WideToUtf8(text.View()); }

// Relative generic paths of the regular files, sorted, so comparisons depend on neither the
// directory order nor the platform's separator; a missing folder gives an empty list.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class PlaventaQueryWorkerTest : public ::testing::Test {
 protected:
  // The owner window is created before any query exists, because the workers post their done
  // messages to it.
  PlaventaQueryWorkerTest() : owner_("owner", journal_) { owner_.CreateTop(); }

  std::unique_ptr<CPlaventaQuery> MakeQuery(int type, int aspect) {
    return std::make_unique<CPlaventaQuery>(&owner_, type, aspect);
  }
  // The journal keeps every message since the fixture was built, so tests compare against a count
  // taken before each case, not against zero.
  std::size_t DoneCount() const {
    return std::count_if(journal_.begin(), journal_.end(),
                         [](const host_sdk_test::Received& r) { return r.message == WM_PV_QUERY_DONE; });
  }
  // Runs the GUI thread until the worker reported count times.
  void WaitDone(std::size_t count = 1) {
    // Done messages are only delivered while the loop runs, so a test that did not pump would
    // never see the worker's report.
    loop_.RunUntil([&] { return DoneCount() >= count; });
  }
  // A done message's wParam carries the category it answered; -1 as a WPARAM stands for "no done
  // message yet".
  WPARAM LastDoneCategory() const {
    for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
      if (it->message == WM_PV_QUERY_DONE) return it->wParam;
    }
    return static_cast<WPARAM>(-1);
  }
  // before is inserted ahead of the items; tests put a comment naming the case there, so a cached
  // reply can be matched to the case that produced it.
  std::string ListXml(const std::vector<PeerItem>& items, const std::string& before = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PIPs>" + before;
    for (const PeerItem& item : items) xml += community.ItemXml(item);
    return xml + "</PIPs>";
  }

  // Members are built in declaration order, so journal_ exists before owner_ is constructed with
  // it, and owner_ is destroyed before journal_.
  host_sdk::MessageLoop loop_;
  CommunityPeer community;
  Journal journal_;
  RecordingWindow owner_;
};

TEST_F(PlaventaQueryWorkerTest, ListQueryAsksForTypeAspectAndCategory) {
  struct Case {
    const char* name;
    int type;
    int aspect;
    int category;
    std::string typeParam;
    const char* aspectParam;  // null: no aspect key at all
    std::string folder;       // below the download folder
  };
  // Type indexes 0 to 3 expect the tags EE, TT, MT and PFX; aspect 0 expects "16:9" and 1 expects
  // "4:3". An unknown aspect (5) sends no aspectRatio key but still caches under the 4_3 folder.
  const Case cases[] = {
      {"objects 16:9", 0, 0, 3, "EE", "16:9", "EE/16_9"},
      {"titles 4:3", 1, 1, 0, "TT", "4:3", "TT/4_3"},
      {"third kind 16:9", 2, 0, 12, "MT", "16:9", "MT/16_9"},
      {"particles 4:3", 3, 1, 7, "PFX", "4:3", "PFX/4_3"},
      {"unknown aspect", 1, 5, 2, "TT", nullptr, "TT/4_3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = ListXml({}, "<!-- " + std::string(c.name) + " -->");
    // An unknown aspect registers its list under an empty aspect, matching a request that carries
    // none.
    community.SetList(c.typeParam, c.aspectParam ? c.aspectParam : "", c.category,
                      PeerReply{200, reply, "text/xml"});
    const std::size_t before = community.peer.RequestCount();
    const std::size_t done = DoneCount();
    auto query = MakeQuery(c.type, c.aspect);
    query->StartQuery(c.category);
    WaitDone(done + 1);
    // The query is released as soon as its done message is seen; only then is the request log
    // read.
    query.reset();
    ASSERT_EQ(community.peer.RequestCount(), before + 1);
    const ReceivedRequest r = community.peer.Requests().back();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/servlet/queryPIP");
    EXPECT_EQ(r.Param("PIPtype"), c.typeParam);
    EXPECT_EQ(r.params.count("aspectRatio"), c.aspectParam ? 1u : 0u);
    if (c.aspectParam) {
      EXPECT_EQ(r.Param("aspectRatio"), c.aspectParam);
    }
    EXPECT_EQ(r.Param("cateId"), std::to_string(c.category));
    EXPECT_EQ(r.Param("token"), kToken);
    EXPECT_EQ(r.Header("User-Agent"), "Cinevold");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The done message must carry the requested category, for example 12 for the third-kind case.
    EXPECT_EQ(LastDoneCategory(), static_cast<WPARAM>(c.category));
    // The reply is kept, as it came, beside the items of its type and aspect.
    const fs::path cache = community.AppData() / "Plaventa/Download" / c.folder / "queryPIP_cache.xml";
    EXPECT_NE(TempFolder::Read(cache).find(c.name), std::string::npos);
  }
}

TEST_F(PlaventaQueryWorkerTest, ListQueryCarriesVersionIdentifierAndLanguage) {
  const std::string head =
      "/servlet/queryPIP?PIPtype=EE&aspectRatio=16:9&cateId=3&token=" + std::string(kToken);
  // For every case the request target must be exactly this prefix, then qnvVer, the installation
  // id and, when a language is installed, locid.
  const std::string uuid = "&uuid=" + std::string(kInstallationId);
  struct Case {
    const char* name;
    const wchar_t* postfix;  // null: the setting is missing
    bool language;
    const wchar_t* token;
    std::string target;
  };
  const Case cases[] = {
      {"plain", nullptr, true, nullptr, head + "&qnvVer=10" + uuid + "&locid=ENU"},
      {"version postfix follows directly", L"_b2", true, nullptr,
       head + "&qnvVer=10_b2" + uuid + "&locid=ENU"},
      {"no language installed", nullptr, false, nullptr, head + "&qnvVer=10" + uuid},
      {"a token cannot add parameters", nullptr, true, L"a&cateId=9",
       "/servlet/queryPIP?PIPtype=EE&aspectRatio=16:9&cateId=3&token=a%26cateId%3D9&qnvVer=10" + uuid +
           "&locid=ENU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The postfix is a registry value: it is written for a case that has one and deleted for
    // "missing", so no case inherits the previous case's setting.
    StringReg postfix(HKEY_LOCAL_MACHINE, REG_PATH(), L"QNVVer_postfix");
    if (c.postfix) {
      postfix = c.postfix;
    } else {
      postfix.Delete();
    }
    community.InstallLanguage(c.language);
    // A case without its own token uses kToken, the value other tests expect in requests.
    PVLoginData::SetToken(c.token ? CString(c.token) : CString(Utf8ToWide(kToken)));
    const std::size_t done = DoneCount();
    auto query = MakeQuery(0, 0);
    query->StartQuery(3);
    WaitDone(done + 1);
    EXPECT_EQ(community.peer.Requests().back().target, c.target);
  }
}

TEST_F(PlaventaQueryWorkerTest, ItemsAreReadWhateverTheLetterCaseOfTheirNames) {
  // Only item 301's files are served; the second item points at the same thumbnail, so the
  // thumbnail is not what leaves that item out.
  community.ServeItemFiles({"301", "", 2});
  const std::string reply =
      "<!-- list --><PIPS><!-- first -->"
      "<PIP id=\"301\"><!-- x --><TITLE>Snow &amp; Ice</TITLE><PIPURL>http://site/pip/301</PIPURL>"
      "<PipType>EE</PipType><FileURL size=\"123456\">http://site/files/301.zip</FileURL>"
      "<Thumbnail>" +
      community.peer.Url(CommunityPeer::ThumbPath("301")) +
      "</Thumbnail>"
      "<TemplateKey>{AB-12}</TemplateKey>"
      "<PreviewImages><!-- p --><Image>" +
      community.peer.Url(CommunityPeer::PreviewPath("301", 1)) + "</Image><IMAGE>" +
      community.peer.Url(CommunityPeer::PreviewPath("301", 2)) +
      "</IMAGE></PreviewImages>"
      "<Statistics><DownloadCount>42</DownloadCount><RATINGSCORE>4.5</RATINGSCORE></Statistics>"
      "<unknown>ignored</unknown></PIP>"
      // Attribute names are exact: "ID" and "SIZE" are not the item's id and size.
      "<pip ID=\"302\"><thumbnail>" +
      community.peer.Url(CommunityPeer::ThumbPath("301")) +
      "</thumbnail></pip>"
      "</PIPS>";
  community.SetList("EE", "4:3", 1, PeerReply{200, reply, "text/xml"});
  auto query = MakeQuery(0, 1);
  query->StartQuery(1);
  WaitDone();
  // The lowercase pip carries its id as "ID", which is not read as the item's id, so it is not
  // among the results even though its element name would match.
  ASSERT_EQ(query->GetCount(), 1);
  const PlaventaInfoClip& clip = *query->GetClipAt(0);
  EXPECT_EQ(query->GetClipAt(1), nullptr);
  EXPECT_EQ(query->GetClipAt(-1), nullptr);
  EXPECT_EQ(clip.Id, L"301");
  EXPECT_EQ(clip.Title, L"Snow & Ice");
  EXPECT_EQ(clip.PipUrl, L"http://site/pip/301");
  EXPECT_EQ(clip.PipType, L"EE");
  EXPECT_EQ(clip.FileUrl, L"http://site/files/301.zip");
  EXPECT_EQ(clip.FileSize, 123456);
  EXPECT_EQ(clip.TemplateKey, L"{AB-12}");
  EXPECT_EQ(clip.DownloadCount, 42);
  EXPECT_FLOAT_EQ(clip.RatingScore, 4.5f);
  EXPECT_EQ(clip.PreviewCount, 2);
  const fs::path folder = community.TagFolder("EE", "4_3") / "301";
  EXPECT_EQ(PathOf(clip.ThumbnailFile), folder / "Thumb.png");
  EXPECT_EQ(TempFolder::Read(folder / "Thumb.png"), CommunityPeer::Content(CommunityPeer::ThumbPath("301")));
  // Previews are stored beside the thumbnail as Thumb_001.png, Thumb_002.png and so on, numbered
  // by slot; the third slot stays empty for this two-image item.
  EXPECT_EQ(PathOf(clip.PreviewFile[0]), folder / "Thumb_001.png");
  EXPECT_EQ(TempFolder::Read(folder / "Thumb_002.png"),
            CommunityPeer::Content(CommunityPeer::PreviewPath("301", 2)));
  EXPECT_TRUE(clip.PreviewFile[2].IsEmpty());
}

TEST_F(PlaventaQueryWorkerTest, AtMostFiveItemsAndOnlyThoseWithAThumbnail) {
  std::vector<PeerItem> items;
  for (int i = 1; i <= 8; ++i) {
    items.push_back({"item" + std::to_string(i), "Item " + std::to_string(i), 0});
    // The second item's thumbnail is missing on the service.
    if (i != 2) community.ServeItemFiles(items.back());
  }
  community.SetList("PFX", "16:9", 4, PeerReply{200, ListXml(items), "text/xml"});
  auto query = MakeQuery(3, 0);
  query->StartQuery(4);
  WaitDone();
  std::vector<std::string> ids;
  for (int i = 0; i < query->GetCount(); ++i) ids.push_back(Text(query->GetClipAt(i)->Id));
  // Eight listed items, with item2 lacking a thumbnail, leave item1 and item3 to item6 as the five
  // results.
  EXPECT_EQ(ids, (std::vector<std::string>{"item1", "item3", "item4", "item5", "item6"}));
  // The missing thumbnail is still asked for once; its failure must leave no file in item2's
  // folder.
  EXPECT_EQ(community.CountRequests(CommunityPeer::ThumbPath("item2")), 1u);
  // Nothing after the fifth accepted item is fetched.
  EXPECT_EQ(community.CountRequests(CommunityPeer::ThumbPath("item7")), 0u);
  EXPECT_EQ(community.CountRequests(CommunityPeer::ThumbPath("item8")), 0u);
  EXPECT_EQ(FilesBelow(community.TagFolder("PFX", "16_9") / "item2"), std::vector<std::string>{});

  // A thumbnail has no size to check a copy on disk by, so a second run
  // fetches each again, in list order, instead of trusting an older file.
  const std::size_t before = community.peer.RequestCount();
  query->StartQuery(4);
  // The journal already holds the first run's done message, so this run's report is the second.
  WaitDone(2);
  EXPECT_EQ(query->GetCount(), 5);
  const std::vector<std::string> paths = community.Paths();
  std::vector<std::string> expected{"/servlet/queryPIP"};
  // The second run must request, in order: the list, then the thumbnails of items 1 to 6,
  // including item2 again and nothing past the fifth accepted item.
  for (int i = 1; i <= 6; ++i) expected.push_back(CommunityPeer::ThumbPath("item" + std::to_string(i)));
  EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()), expected);
}

TEST_F(PlaventaQueryWorkerTest, PreviewsFollowTheirNumbersAndStayWithinTheSlots) {
  auto image = [&](const std::string& id, int n, const std::string& attribute = "") {
    return "<image" + attribute + ">" + community.peer.Url(CommunityPeer::PreviewPath(id, n)) + "</image>";
  };
  std::string many;
  for (int n = 1; n <= 26; ++n) many += image("many", n);
  struct Case {
    std::string id;
    const char* name;
    std::string images;
    // PreviewCount counts every image listed, even those that get no slot, as "past" (3) and
    // "many" (24) show.
    int count;                      // PreviewCount
    // For example, {2, 1, 0} means slot 0 holds preview 2, slot 1 holds preview 1 and slot 2 is
    // empty.
    std::vector<int> slotToServed;  // slot i holds preview number slotToServed[i] (0: empty)
  };
  const std::vector<Case> cases = {
      {"three", "in order", image("three", 1) + image("three", 2) + image("three", 3), 3, {1, 2, 3, 0}},
      {"numbered",
       "numbered backwards",
       image("numbered", 1, " ID=\"2\"") + image("numbered", 2, " id=\"1\""),
       2,
       {2, 1, 0}},
      {"zn", "zero and negative", image("zn", 1, " Id=\"0\"") + image("zn", 2, " ID=\"-4\""), 2, {2, 0}},
      {"f", "follows its predecessor", image("f", 1, " ID=\"3\"") + image("f", 2), 2, {0, 0, 1, 2, 0}},
      {"past",
       "past the last slot",
       image("past", 1, " ID=\"24\"") + image("past", 2) + image("past", 3, " ID=\"30\""),
       3,
       {0, 0, 0}},
      {"many", "more than the slots", many, 24, {}},
  };
  std::string xml = "<PIPs>";
  for (const Case& c : cases) {
    // Each case serves a thumbnail and all 26 previews, so only the slot rules decide which
    // previews get fetched.
    community.SetFile(CommunityPeer::ThumbPath(c.id), "thumb");
    for (int n = 1; n <= 26; ++n) {
      community.SetFile(CommunityPeer::PreviewPath(c.id, n),
                        CommunityPeer::Content(CommunityPeer::PreviewPath(c.id, n)));
    }
    xml += "<pip id=\"" + c.id + "\"><thumbnail>" + community.peer.Url(CommunityPeer::ThumbPath(c.id)) +
           "</thumbnail><previewimages>" + c.images + "</previewimages></pip>";
  }
  xml += "</PIPs>";
  community.SetList("TT", "16:9", 2, PeerReply{200, xml, "text/xml"});
  auto query = MakeQuery(1, 0);
  query->StartQuery(2);
  WaitDone();
  // Six items are listed but only five are results; "many" is the sixth and is checked separately
  // below.
  ASSERT_EQ(query->GetCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i)];
    SCOPED_TRACE(c.name);
    const PlaventaInfoClip& clip = *query->GetClipAt(i);
    EXPECT_EQ(clip.PreviewCount, c.count);
    for (std::size_t slot = 0; slot < c.slotToServed.size(); ++slot) {
      const int n = c.slotToServed[slot];
      EXPECT_EQ(Text(clip.PreviewUrl[slot]), n ? community.peer.Url(CommunityPeer::PreviewPath(c.id, n)) : "")
          << "slot " << slot;
      // Each filled slot among the counted ones has its own file.
      if (n && static_cast<int>(slot) < c.count) {
        EXPECT_EQ(TempFolder::Read(PathOf(clip.PreviewFile[slot])),
                  CommunityPeer::Content(CommunityPeer::PreviewPath(c.id, n)));
        // The name "Thumb_00" plus the slot number only holds for slots 1 to 9, which covers every
        // slot these cases fill.
        EXPECT_EQ(PathOf(clip.PreviewFile[slot]).filename().string(),
                  "Thumb_00" + std::to_string(slot + 1) + ".png");
      }
    }
  }
  // Slot 24 is the last: the image after it has no place, nor has ID 30.
  const PlaventaInfoClip& past = *query->GetClipAt(4);
  // PreviewUrl[23] is slot 24, the last one, where the image with ID 24 goes.
  EXPECT_EQ(Text(past.PreviewUrl[23]), community.peer.Url(CommunityPeer::PreviewPath("past", 1)));
  EXPECT_EQ(community.CountRequests(CommunityPeer::PreviewPath("past", 2)), 0u);
  EXPECT_EQ(community.CountRequests(CommunityPeer::PreviewPath("past", 3)), 0u);

  // The sixth item is past the five results; fetch its 26 images directly.
  PlaventaInfoClip many26;
  many26.Id = L"many";
  many26.ThumbnailUrl = CString(Utf8ToWide(community.peer.Url(CommunityPeer::ThumbPath("many"))));
  // The count says 26 but only the 24 slot URLs are filled; DownloadPreviews must stop at slot 24.
  many26.PreviewCount = 26;
  for (int n = 1; n <= 24; ++n) {
    many26.PreviewUrl[n - 1] = CString(Utf8ToWide(community.peer.Url(CommunityPeer::PreviewPath("many", n))));
  }
  query->DownloadPreviews(many26);
  EXPECT_EQ(Text(many26.PreviewFile[23]),
            (community.TagFolder("TT", "16_9") / "many" / "Thumb_024.png").string());
  EXPECT_EQ(community.CountRequests(CommunityPeer::PreviewPath("many", 25)), 0u);
  // 25 files means the thumbnail and exactly 24 previews; there is no 25th or 26th.
  EXPECT_EQ(FilesBelow(community.TagFolder("TT", "16_9") / "many").size(), 25u);  // thumbnail and 24 previews
}

TEST_F(PlaventaQueryWorkerTest, AFailedOrMissingListGivesAnEmptyResult) {
  community.ServeItemFiles({"9", "", 0});
  const std::string good = ListXml({{"9", "Nine", 0}});
  struct Case {
    const char* name;
    bool network;
    PeerReply reply;
    std::size_t requests;
    bool cache;
  };
  // HTTP errors leave no cache file. A reply that arrives with status 200 is cached even when it
  // cannot be read or has another root element, yet it yields no items. Without network nothing is
  // requested.
  const Case cases[] = {
      {"error status", true, PeerReply{500, good, "text/xml"}, 1, false},
      {"not found", true, PeerReply{404, good, "text/xml"}, 1, false},
      {"unparsable", true, PeerReply{200, "<PIPs><pip id=\"9\">", "text/xml"}, 1, true},
      {"other root", true, PeerReply{200, "<items>" + good + "</items>", "text/xml"}, 1, true},
      {"no network", false, PeerReply{200, good, "text/xml"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is cleared before every case, so a cache file can only come from the current
    // case.
    fs::remove_all(community.TagFolder("EE", "16_9"));
    community.SetNetwork(c.network);
    community.SetList("EE", "16:9", 6, c.reply);
    const std::size_t before = community.peer.RequestCount();
    const std::size_t done = DoneCount();
    auto query = MakeQuery(0, 0);
    query->StartQuery(6);
    WaitDone(done + 1);
    EXPECT_EQ(LastDoneCategory(), 6u);
    EXPECT_EQ(query->GetCount(), 0);
    EXPECT_EQ(community.peer.RequestCount() - before, c.requests);
    EXPECT_EQ(fs::exists(community.TagFolder("EE", "16_9") / "queryPIP_cache.xml"), c.cache);
  }
}

// A hostile list nests elements thousands deep: the reply is kept byte for
// byte as it came (never re-serialised) and not read, and a list nested
// within the bound is still read.
TEST_F(PlaventaQueryWorkerTest, ARepliesBytesAreKeptAsReceivedAndDeepNestingIsNotRead) {
  community.ServeItemFiles({"7", "", 0});
  std::string deep = "<?xml version=\"1.0\"?>\n<PIPs>" + community.ItemXml({"7", "Seven", 0});
  // The 20000 nested elements sit after a valid item, so the item is read only if the deep reply
  // is parsed.
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  for (int i = 0; i < 20000; ++i) deep += "</a>";
  deep += "</PIPs>";
  std::string shallow = "<?xml version=\"1.0\"?>\n<PIPs>  " + community.ItemXml({"7", "Seven", 0}) + "\n</PIPs>";
  struct Case {
    const char* name;
    std::string reply;
    int items;
  };
  const Case cases[] = {{"nested 20000 deep", deep, 0}, {"plain list", shallow, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    community.SetList("EE", "16:9", 3, PeerReply{200, c.reply, "text/xml"});
    const std::size_t done = DoneCount();
    auto query = MakeQuery(0, 0);
    query->StartQuery(3);
    WaitDone(done + 1);
    EXPECT_EQ(query->GetCount(), c.items);
    // The cache file must match the reply byte for byte, including the 20000 nested elements and
    // the plain list's spacing.
    EXPECT_EQ(TempFolder::Read(community.TagFolder("EE", "16_9") / "queryPIP_cache.xml"), c.reply);
  }
  // The expected depth of 3 follows a, then c, then d; the self-closed b only reaches depth 2.
  EXPECT_EQ(CPlaventaQuery::ReplyDepth("<a><b/><c><d></d></c></a>"), 3);
}

TEST_F(PlaventaQueryWorkerTest, ItemIdsThatTryToLeaveTheFolderStayInIt) {
  // Traced through the expected paths below: separators become underscores and leading dots go, so
  // "../../../outside" gets the folder "_.._.._outside" and ".hidden" gets "hidden".
  const char* ids[] = {"../../../outside", "..\\..\\up", "a/b", ".hidden", "..", "  "};
  std::string xml = "<PIPs>";
  for (const char* id : ids) {
    xml += "<pip id=\"" + std::string(id) + "\"><thumbnail>" + community.peer.Url("/files/shared/thumb.png") +
           "</thumbnail></pip>";
  }
  xml += "</PIPs>";
  // All six items share one thumbnail, so only the id decides whether an item gets a folder.
  community.SetFile("/files/shared/thumb.png", "thumb");
  community.SetList("MT", "4:3", 1, PeerReply{200, xml, "text/xml"});
  auto query = MakeQuery(2, 1);
  query->StartQuery(1);
  WaitDone();
  // Ids with no name left ("..", blanks) have nowhere to go and are left out.
  EXPECT_EQ(query->GetCount(), 4);
  EXPECT_EQ(FilesBelow(community.AppData()),
            (std::vector<std::string>{
                "Plaventa/Download/MT/4_3/_.._.._outside/Thumb.png",
                "Plaventa/Download/MT/4_3/_.._up/Thumb.png", "Plaventa/Download/MT/4_3/a_b/Thumb.png",
                "Plaventa/Download/MT/4_3/hidden/Thumb.png", "Plaventa/Download/MT/4_3/queryPIP_cache.xml"}));
}

// Items whose ids name one folder would share it: only the first is kept.
TEST_F(PlaventaQueryWorkerTest, ItemsWhoseIdsNameOneFolderDoNotShareIt) {
  // "same" appears twice, and "a/b" becomes "a_b", the same folder as the fourth id; so items 1
  // and 3 are expected to remain.
  const char* ids[] = {"same", "same", "a/b", "a_b"};
  std::string xml = "<PIPs>";
  int n = 0;
  for (const char* id : ids) {
    const std::string thumb = "/files/thumb" + std::to_string(++n) + ".png";
    community.SetFile(thumb, "thumb " + std::to_string(n));
    // A preview id at the smallest 64-bit value must neither be rejected nor misplaced; it is
    // expected in slot 0.
    xml += "<pip id=\"" + std::string(id) + "\"><thumbnail>" + community.peer.Url(thumb) +
           "</thumbnail><previewimages><image ID=\"-9223372036854775808\">" + community.peer.Url(thumb) +
           "</image></previewimages></pip>";
  }
  xml += "</PIPs>";
  community.SetList("MT", "4:3", 1, PeerReply{200, xml, "text/xml"});
  auto query = MakeQuery(2, 1);
  query->StartQuery(1);
  WaitDone();
  ASSERT_EQ(query->GetCount(), 2);
  EXPECT_EQ(TempFolder::Read(PathOf(query->GetClipAt(0)->ThumbnailFile)), "thumb 1");
  EXPECT_EQ(TempFolder::Read(PathOf(query->GetClipAt(1)->ThumbnailFile)), "thumb 3");
  EXPECT_EQ(Text(query->GetClipAt(0)->PreviewUrl[0]), community.peer.Url("/files/thumb1.png"))
      << "the smallest id is the first slot";
}

TEST_F(PlaventaQueryWorkerTest, CategoriesKeepTheServicesIdsWithTheirGaps) {
  // The service's answer varies the element names' case, leaves an id out, misspells the
  // attribute's case and repeats id 2. Expected: four categories, with "Town" replacing "City" for
  // id 2.
  community.SetCategories(PeerReply{
      200,
      "<?xml version=\"1.0\"?><!-- all --><CATEGORIES><Category categoryid=\"1\">Nature</Category>"
      "<!-- gap --><category categoryid=\"2\">City</category><category categoryid=\"9\">Space</category>"
      "<CATEGORY categoryid=\"5\">Sport</CATEGORY><category>no id</category>"
      "<category CategoryID=\"7\">wrong attribute name</category><category categoryid=\"2\">Town</category>"
      "</CATEGORIES>",
      "text/xml"});
  auto query = MakeQuery(0, 0);
  query->QueryCategories();
  ASSERT_EQ(community.peer.RequestCount(), 1u);
  const ReceivedRequest r = community.peer.Requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/servlet/getCategory?Locid=ENU");
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.Header("User-Agent"), "Cinevold");
  EXPECT_EQ(query->GetCategoryCount(), 4);
  // Ids come out sorted, and the gaps the service left (3, 4, 6, 7, 8) stay gaps.
  EXPECT_EQ(query->GetCategoryIds(), (std::vector<int>{1, 2, 5, 9}));
  struct Lookup {
    int id;
    BOOL found;
    const wchar_t* name;
  };
  for (const Lookup& l :
       {Lookup{1, TRUE, L"Nature"}, Lookup{2, TRUE, L"Town"}, Lookup{5, TRUE, L"Sport"},
        Lookup{9, TRUE, L"Space"}, Lookup{3, FALSE, L""}, Lookup{7, FALSE, L""}, Lookup{0, FALSE, L""}}) {
    CString name;
    EXPECT_EQ(query->LookupCategory(l.id, name), l.found) << l.id;
    EXPECT_EQ(name, l.name) << l.id;
  }

  // A failed fetch leaves the map; without a language the key is left out.
  community.SetCategories(PeerReply{503, "<categories><category categoryid=\"4\">X</category></categories>"});
  community.InstallLanguage(false);
  query->QueryCategories();
  EXPECT_EQ(community.peer.Requests().back().target, "/servlet/getCategory");
  EXPECT_EQ(query->GetCategoryCount(), 4);
  // Without network nothing is asked.
  community.SetNetwork(false);
  query->QueryCategories();
  // Still two requests: the one with no network added none.
  EXPECT_EQ(community.peer.RequestCount(), 2u);
  // A new type starts without categories.
  query->SetQueryType(1, 1);
  EXPECT_EQ(query->GetCategoryCount(), 0);
}

TEST_F(PlaventaQueryWorkerTest, WorkerWithASlowReplyIsCancelledAndNeverReports) {
  PeerReply slow{200, ListXml({}), "text/xml"};
  // The peer holds this list request before answering, so the worker is still waiting when the
  // query is stopped.
  slow.hold = PeerReply::Hold::BeforeReply;
  community.SetList("EE", "16:9", 1, slow);
  community.SetList("TT", "4:3", 2, PeerReply{200, ListXml({}), "text/xml"});
  enum class Stop { Destroy, NewType, NewQuery };
  struct Case {
    const char* name;
    Stop stop;
  };
  const Case cases[] = {
      {"destroyed", Stop::Destroy}, {"type changed", Stop::NewType}, {"new query", Stop::NewQuery}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t held = community.peer.RequestCount();
    const std::size_t done = DoneCount();
    auto query = MakeQuery(0, 0);
    query->StartQuery(1);
    // The stop only happens once the peer has the request in hand, so the worker is surely inside
    // it.
    ASSERT_TRUE(community.peer.WaitUntilHeld(held + 1));
    switch (c.stop) {
      case Stop::Destroy:
        query.reset();
        break;
      case Stop::NewType:
        query->SetQueryType(1, 1);
        EXPECT_EQ(query->GetTypeTag(), L"TT");
        break;
      case Stop::NewQuery:
        // The new type and category go to the unheld TT list, so only that query's done can
        // arrive.
        query->SetQueryType(1, 1);
        query->StartQuery(2);
        WaitDone(done + 1);
        EXPECT_EQ(LastDoneCategory(), 2u);
        break;
    }
    query.reset();
    // Whatever the stopped worker was doing, it sent nothing.
    while (loop_.PumpPending()) {
    }
    EXPECT_EQ(DoneCount(), done + (c.stop == Stop::NewQuery ? 1u : 0u));
  }
}

TEST_F(PlaventaQueryWorkerTest, DownloadFileKeepsFilesInTheirFolderAndReusesOnlyCompleteOnes) {
  // The announced sizes below are measured against these 10 bytes.
  community.SetFile("/files/packs/river.zip", "0123456789");
  community.SetFile("/files/packs/missing.zip", PeerReply{404, "gone"});
  const std::string host = community.peer.HostPort();
  const std::string origin = "http://" + host;
  struct Case {
    const char* name;
    std::string address;
    const wchar_t* sub;
    const wchar_t* file;
    std::int64_t size;
    // The content is written at the path river.zip would get, to test when an existing file is
    // reused.
    const char* existing;  // content already at the expected place, or null
    std::string expected;  // relative to the download folder; empty: no path
    bool request;
  };
  // Among these cases: only an existing file whose size matches the announced 10 is reused without
  // a request. Size 0 gives nothing to check against, so the file is fetched again. A download of
  // 10 bytes against an announced 11 ends with no path and no .part file. Other hosts,
  // "host:port0" and file addresses are refused without a request. Climbing names are flattened
  // into the folder, and a name of dots only is refused.
  const Case cases[] = {
      {"name from the address", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 10, nullptr,
       "EE/4_3/DownloadTemp/river.zip", true},
      {"present and complete: no request", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 10,
       "0123456789", "EE/4_3/DownloadTemp/river.zip", false},
      // Another address's file of the same name: fetched and replaced.
      {"present without a size to check", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 0, "0123",
       "EE/4_3/DownloadTemp/river.zip", true},
      {"present but cut short", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 10, "0123",
       "EE/4_3/DownloadTemp/river.zip", true},
      {"present but empty", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 0, "",
       "EE/4_3/DownloadTemp/river.zip", true},
      {"size differs from the announced one", origin + "/files/packs/river.zip", L"DownloadTemp", L"", 11,
       nullptr, "", true},
      {"error status", origin + "/files/packs/missing.zip", L"DownloadTemp", L"", 0, nullptr, "", true},
      {"https address goes to the configured scheme", "https://" + host + "/files/packs/river.zip",
       L"DownloadTemp", L"r.zip", 0, nullptr, "EE/4_3/DownloadTemp/r.zip", true},
      {"another host", "http://other.example/files/packs/river.zip", L"DownloadTemp", L"", 0, nullptr, "",
       false},
      {"a longer host name", origin + "0/files/packs/river.zip", L"DownloadTemp", L"", 0, nullptr, "", false},
      {"not a web address", "file:///etc/passwd", L"DownloadTemp", L"", 0, nullptr, "", false},
      {"sub-folder climbing up", origin + "/files/packs/river.zip", L"../../../x", L"", 0, nullptr,
       "EE/4_3/_.._.._x/river.zip", true},
      {"file name climbing up", origin + "/files/packs/river.zip", L"DownloadTemp", L"..\\..\\evil.sh", 0,
       nullptr, "EE/4_3/DownloadTemp/_.._evil.sh", true},
      {"file name of dots only", origin + "/files/packs/river.zip", L"DownloadTemp", L"..", 0, nullptr, "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(community.AppData() / "Plaventa");
    auto query = MakeQuery(0, 1);
    const fs::path download = community.AppData() / "Plaventa/Download";
    if (c.existing) TempFolder::Write(download / "EE/4_3/DownloadTemp/river.zip", c.existing);
    const std::size_t before = community.peer.RequestCount();
    // local starts non-empty, so a failing case must clear it, not just leave it.
    CString local = L"stale";
    query->DownloadFile(CString(Utf8ToWide(c.address)), c.sub, local, c.size, c.file);
    EXPECT_EQ(community.peer.RequestCount() - before, c.request ? 1u : 0u);
    if (c.expected.empty()) {
      EXPECT_TRUE(local.IsEmpty()) << Text(local);
      for (const std::string& file : FilesBelow(download)) {
        EXPECT_EQ(file.find(".part"), std::string::npos) << file;
      }
    } else {
      EXPECT_EQ(PathOf(local), download / c.expected);
      // Progress reads 100 after every successful case, including a reuse that sent no request.
      EXPECT_EQ(query->GetProgress(), 100);
      EXPECT_FALSE(TempFolder::Read(download / c.expected).empty());
      if (c.request) {
        EXPECT_EQ(TempFolder::Read(download / c.expected), "0123456789");
      }
    }
    // Nothing ever lands outside the download folder.
    for (const std::string& file : FilesBelow(community.AppData())) {
      EXPECT_EQ(file.rfind("Plaventa/Download/", 0), 0u) << file;
    }
  }
}

TEST_F(PlaventaQueryWorkerTest, NoTokenOrAccountReachesTheTrace) {
  // The sink is guarded by a mutex because trace lines may come from the worker's thread as well
  // as this one.
  std::mutex mutex;
  std::string trace;
  SetTraceSink([&](std::wstring_view line) {
    std::lock_guard lock(mutex);
    trace += WideToUtf8(line) + "\n";
  });
  PVLoginData::SetAccount(L"acct-Wq81secret");
  community.SetList("EE", "16:9", 1, PeerReply{500, "<PIPs/>"});
  community.SetCategories(PeerReply{500, ""});
  auto query = MakeQuery(0, 0);
  query->StartQuery(1);
  WaitDone();
  query->QueryCategories();
  CString local;
  // The token is also placed in the download address itself, so it would reach the trace if the
  // address were logged as given.
  query->DownloadFile(CString(Utf8ToWide(community.peer.Url("/files/none.zip?token=" + std::string(kToken)))),
                      L"x", local, 0, L"");
  SetTraceSink({});
  EXPECT_TRUE(local.IsEmpty());
  // Three requests: the list, the categories and the download; each fails, which is when tracing
  // is expected.
  EXPECT_EQ(community.peer.RequestCount(), 3u);
  // A non-empty trace shows the failures were traced, so the two searches below are not passing
  // merely because nothing was written.
  EXPECT_FALSE(trace.empty());
  EXPECT_EQ(trace.find(kToken), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Wq81secret"), std::string::npos) << trace;
}

TEST_F(PlaventaQueryWorkerTest, TheServiceIsReachedOverVerifiedHttpsUnlessConfiguredOtherwise) {
  const host_sdk::test::TestAuthority authority("Community Test Authority");
  authority.WritePem(community.AppData() / "authority.pem");
  LoopbackPeer secure(authority.Issue("IP:127.0.0.1"));
  secure.Route(
      "POST", "/servlet/getCategory",
      PeerReply{200, "<categories><category categoryid=\"1\">Secure</category></categories>", "text/xml"});
  // No scheme setting: https.
  StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"Scheme").Delete();
  CommunityPeer::Setting(L"ServerHost", CString(Utf8ToWide(secure.HostPort())));
  struct Case {
    const char* name;
    bool trusted;
    int categories;
  };
  for (const Case& c : {Case{"unknown authority", false, 0}, Case{"trusted authority", true, 1}}) {
    SCOPED_TRACE(c.name);
    // An empty path removes any extra CA file, so the first case connects with the default set
    // alone.
    host_sdk::SetHttpExtraCaFile(c.trusted ? community.AppData() / "authority.pem" : fs::path());
    auto query = MakeQuery(0, 0);
    query->QueryCategories();
    EXPECT_EQ(query->GetCategoryCount(), c.categories);
  }
  host_sdk::SetHttpExtraCaFile({});
  // The untrusted attempt never got as far as a request.
  EXPECT_EQ(secure.RequestCount(), 1u);
  // The plain-http peer is never contacted once no scheme is set.
  EXPECT_EQ(community.peer.RequestCount(), 0u);
}

}  // namespace
}  // namespace community_test
