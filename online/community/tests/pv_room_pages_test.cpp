// The community room with its pages, through the test host, the loopback
// community service and page views whose loading the test controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/web/page_view.h"
#include "library_frame/lib_tool_tip.h"
#include "library_frame/loading_page.h"
#include "online/community/plaventa_query.h"
#include "online/community/pv_pages.h"
#include "online/community/pv_room.h"
#include "online/community/tests/support/community_peer.h"
#include "test_support/plugin/room_host.h"

namespace community_test {
namespace {

using rooms_test::Open;
using rooms_test::RoomHost;

// Converts a wide CString to UTF-8 so the checks can compare it with std::string literals and with
// values the peer received.
std::string Text(const CString& text) { return WideToUtf8(text.View()); }

// Page views that finish loading when the test says so (or at once).
class HeldViews {
 public:
  // kAtOnce reports a successful load from inside Navigate and kFailAtOnce a failed one. kNever
  // reports nothing, so the room learns of the load only through Finish or its own polling.
  enum Load { kAtOnce, kFailAtOnce, kNever };

  // Records the address it was sent to and reports loads to the sink as the owner's load setting
  // says, read at each Navigate.
  class View : public host_sdk::IPageView {
   public:
    explicit View(HeldViews* owner) : owner_(owner) {}
    // Removes itself from the owner's list, so HeldViews must outlive every view it made; the
    // fixture declares views before room, so room is destroyed first.
    ~View() override { std::erase(owner_->views_, this); }
    void SetSink(host_sdk::IPageViewSink* sink) override { sink_ = sink; }
    void Navigate(const CString& pathOrAddress) override {
      // An address starting with '/' is a file path and becomes a file address, as the offline
      // page test expects; anything else, an empty string included, is kept as given.
      const CString address = !pathOrAddress.IsEmpty() && pathOrAddress[0] == L'/'
                                  ? host_sdk::FileAddressOf(pathOrAddress)
                                  : pathOrAddress;
      // A navigation the sink cancels keeps the old address and reports no load at all.
      if (!Go(address)) return;
      if (owner_->load == kAtOnce && sink_) sink_->OnLoadFinished(true);
      if (owner_->load == kFailAtOnce && sink_) sink_->OnLoadFinished(false);
    }
    CString GetAddress() const override { return address_; }
    bool CallScript(const CString&, const std::vector<CString>&) override { return false; }
    void Place(const CRect&, bool) override {}
    // The page's main frame goes somewhere on its own (a link).
    bool Go(const CString& address) {
      // OnBeforeNavigate returning true cancels the navigation; Go then returns false and address_
      // stays as it was.
      if (sink_ && sink_->OnBeforeNavigate(address)) return false;
      address_ = address;
      return true;
    }
    // Lets a test complete a held load by hand, with success or failure.
    void Finish(bool ok) {
      if (sink_) sink_->OnLoadFinished(ok);
    }

   private:
    HeldViews* owner_;
    host_sdk::IPageViewSink* sink_ = nullptr;
    CString address_;
  };

  HeldViews() {
    // Every page view the room creates while this object lives comes from here. The lambda
    // captures this, so the destructor must clear the factory before the object goes.
    host_sdk::SetPageViewFactory([this](CWnd*) -> std::unique_ptr<host_sdk::IPageView> {
      auto view = std::make_unique<View>(this);
      views_.push_back(view.get());
      return view;
    });
  }
  ~HeldViews() { host_sdk::SetPageViewFactory({}); }

  // Read at each Navigate, so a test may change it between rooms.
  Load load = kAtOnce;

 private:
  // Raw pointers only: the room owns the views, and each view's destructor erases its own entry.
  std::vector<View*> views_;
};

// Installs itself as the launcher for its lifetime and keeps the last argument of each launch,
// which the tests compare with the opened address.
class RecordingLauncher : public ILauncher {
 public:
  RecordingLauncher() { SetLauncher(this); }
  ~RecordingLauncher() override { SetLauncher(nullptr); }
  bool Launch(const std::vector<std::string>& argv) override {
    opened.push_back(argv.back());
    return true;
  }
  bool HasDesktopOpener() override { return true; }
  std::vector<std::string> opened;
};

// ServeCategory looks up the tag for its type argument here and hands it to the peer's list route.
constexpr const char* kTypeTag[] = {"EE", "TT", "", "PFX"};

class PVRoomQueryWorkerTest : public ::testing::Test {
 protected:
  // The room goes first, while the host, peer and HeldViews it uses still exist; the account is
  // then cleared so no test inherits one set here.
  ~PVRoomQueryWorkerTest() override {
    room.reset();
    PVLoginData::SetAccount(CString());
  }

  // The room the way the panel makes it on its first show (mode 1: titles).
  Open<CPVRoom>& MakeRoom(int mode = 1, const CRect& rect = rooms_test::kRoomRect) {
    // Mode 1 picks kPageBId and any other mode kPageAId. The item metrics set below (136 by 104
    // icons, 24 by 22 report images) are what the picture-size test checks, and the main window's
    // messages are cleared before the checks that follow.
    room = std::make_unique<Open<CPVRoom>>(host.Panel(), host.layout.get(), &rect,
                                           mode == 1 ? CPVRoom::kPageBId : CPVRoom::kPageAId, mode);
    EXPECT_TRUE(room->Create(L"", L"", WS_CHILD | WS_VISIBLE, rect, host.Panel(), CPVRoom::kListId,
                             CPVRoom::kSecondListId, host.layout.get(), 0));
    room->SetItemMetrics(136, 104, 24, 22, CRect(8, 6, 128, 96), CRect(0, 0, 160, 120));
    host.host.MainWindow().Clear();
    return *room;
  }

  std::string ListXml(const std::string& prefix, int count) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PIPs>";
    for (int i = 0; i < count; ++i) {
      // The id is the prefix plus the index and the title the prefix, " item " and the index, so
      // ListXml("city", 2) serves city0 "city item 0" and city1 "city item 1", with their files.
      PeerItem item{prefix + std::to_string(i), prefix + " item " + std::to_string(i)};
      community.ServeItemFiles(item);
      xml += community.ItemXml(item);
    }
    return xml + "</PIPs>";
  }
  // Items of a category of the room's type, on the peer (16:9 projects).
  void ServeCategory(int type, int category, const std::string& prefix, int count) {
    // Always a 16:9 list with status 200; category is the service's id, not a chooser position.
    community.SetList(kTypeTag[type], "16:9", category, PeerReply{200, ListXml(prefix, count), "text/xml"});
  }
  void ServeCategories(const std::vector<std::string>& names) {
    std::string xml = "<categories>";
    // Ids are the positions, so {"Nature", "City"} gives Nature id 0 and City id 1.
    for (std::size_t i = 0; i < names.size(); ++i)
      xml += "<category categoryid=\"" + std::to_string(i) + "\">" + names[i] + "</category>";
    community.SetCategories(PeerReply{200, xml + "</categories>", "text/xml"});
  }
  void ServeCategoryIds(const std::vector<std::pair<int, std::string>>& categories) {
    std::string xml = "<categories>";
    // Ids and order are written as given, so a test can serve unsorted ids with gaps.
    for (const auto& [id, name] : categories)
      xml += "<category categoryid=\"" + std::to_string(id) + "\">" + name + "</category>";
    community.SetCategories(PeerReply{200, xml + "</categories>", "text/xml"});
  }
  std::string LastQueriedCategory() {
    std::string last;
    // The last matching request wins, giving the newest category queried, or an empty string when
    // no query was made.
    for (const auto& r : community.peer.Requests())
      if (r.path == "/servlet/queryPIP") last = r.Param("cateId");
    return last;
  }
  std::vector<std::string> ShownTitles() {
    std::vector<std::string> titles;
    // The cast assumes each shown entity is a PV_ENTITY.
    for (ENTITY* entity : room->Shown()) titles.push_back(Text(static_cast<PV_ENTITY*>(entity)->m_Info.Title));
    return titles;
  }
  // Runs the GUI thread until the room has filled its list n times in all.
  void WaitFilled(int n) {
    // The count is cumulative, so callers pass a running total, e.g. WaitFilled(2) after a second
    // fill.
    host.host.RunUntil([&] { return host.CountSent(WM_PV_LIST_FILLED) >= n; });
  }
  // One tick advances the host clock by one loading-poll interval, so kLoadingTicks ticks span the
  // whole wait.
  void TickLoadingPoll() { host.host.Advance(CPVRoom::kLoadingTickMs); }
  static bool Visible(CWnd* wnd) { return wnd && wnd->IsWindowVisible(); }
  // Counts the first chooser only.
  int ChooserCount() { return room->GetPageUp()->GetChooser(0)->GetCount(); }

  RoomHost host;
  CommunityPeer community;
  HeldViews views;
  std::unique_ptr<Open<CPVRoom>> room;
};

TEST_F(PVRoomQueryWorkerTest, UpperPageEmbedsTheServicePageForTheLoginState) {
  // The account is the same in every case, so only the login state, mode and content type change
  // the address.
  PVLoginData::SetAccount(L"mira");
  struct Case {
    const char* name;
    int mode;
    int contentType;
    BOOL signedIn;
    const char* module;
    UINT caption;
  };
  // A zero caption skips the caption text check; signed out, the caption is hidden.
  const Case cases[] = {
      {"titles signed in", 1, CPVRoom::kTitles, TRUE, "Title", IDS_COMMUNITY_CAPTION_TITLES},
      {"objects signed in", 0, CPVRoom::kPiPObjects, TRUE, "PIP", IDS_COMMUNITY_CAPTION_PIP},
      {"particles signed in", 0, CPVRoom::kParticles, TRUE, "Particle", IDS_COMMUNITY_CAPTION_PARTICLES},
      {"titles signed out", 1, CPVRoom::kTitles, FALSE, "Title", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVLoginData::SetLoggedIn(c.signedIn);
    // A new room per case, so no page state carries over between cases.
    MakeRoom(c.mode).SetContentType(c.contentType);
    room->InitCategories();
    TickLoadingPoll();  // the page has loaded: the pages show
    ASSERT_TRUE(Visible(room->GetPageUp()));
    CPVPageUp* up = room->GetPageUp();
    ASSERT_NE(up, nullptr);
    // Signed out, the token parameter is still present but empty.
    const std::string token = c.signedIn ? kToken : "";
    EXPECT_EQ(Text(up->GetInformationPage()->GetView()->GetAddress()),
              community.peer.Url("/servlet/GetEmbeddedPageForQNV?module=" + std::string(c.module) +
                                 "&lang=ENU&token=" + token + "&uuid=" + kInstallationId +
                                 "&versionType=&versionInfo=10.0&account=mira"));
    // The three choosers, the caption and the search box show only when signed in; the login and
    // site buttons only when signed out.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Visible(up->GetChooser(i)), c.signedIn != FALSE) << i;
    CWnd* caption = up->GetCtrl(CPVPageUp::kCaptionId);
    EXPECT_EQ(Visible(caption), c.signedIn != FALSE);
    if (c.caption) {
      CString text;
      caption->GetWindowTextW(text);
      EXPECT_EQ(text, LoadResString(c.caption));
    }
    CPVPageDown* down = room->GetPageDown();
    EXPECT_EQ(Visible(down->GetSearchEdit()), c.signedIn != FALSE);
    EXPECT_EQ(Visible(down->GetCtrl(CPVPageDown::kLoginButtonId)), c.signedIn == FALSE);
    EXPECT_EQ(Visible(down->GetCtrl(CPVPageDown::kSiteButtonId)), c.signedIn == FALSE);
  }
}

// Every value reaches the service as it was: an account name with '&', '#'
// or '+' neither adds a parameter nor loses a part. The embedded page's
// address is requested from the service as a browser would.
TEST_F(PVRoomQueryWorkerTest, EmbeddedPageAddressCarriesEachValueWhole) {
  PVLoginData::SetLoggedIn(TRUE);
  // Each account holds characters that would split or cut an unencoded query: '&' and '#' in the
  // first, '+' in the second, UTF-8, a space, '=' and '?' in the third; the plain one covers the
  // ordinary case.
  const char* accounts[] = {"mira&token=forged#frag", "ann+box@example.com", "caf\xC3\xA9 bar=1?x", "mira"};
  for (const char* account : accounts) {
    SCOPED_TRACE(account);
    PVLoginData::SetAccount(CString(Utf8ToWide(account)));
    MakeRoom(1).SetContentType(CPVRoom::kTitles);
    room->InitCategories();
    TickLoadingPoll();
    const CString address = room->GetPageUp()->GetInformationPage()->GetView()->GetAddress();
    host_sdk::HttpRequest request;
    request.url = Text(address);
    // Fetching the address makes the loopback peer parse it as a server would, so the parameters
    // are checked as received rather than as text.
    host_sdk::HttpFetch(request);
    // The room asks the service for its lists meanwhile: the page's request is the newest of its path.
    std::vector<host_sdk::test::ReceivedRequest> pages;
    for (const auto& r : community.peer.Requests())
      if (r.path == "/servlet/GetEmbeddedPageForQNV") pages.push_back(r);
    ASSERT_FALSE(pages.empty()) << Text(address);
    const auto& asked = pages.back();
    EXPECT_EQ(asked.Param("account"), account) << Text(address);
    // A token written inside the account must not appear as a second token parameter.
    EXPECT_EQ(asked.params.count("token"), 1u);
    EXPECT_EQ(asked.Param("token"), kToken);
    EXPECT_EQ(asked.Param("versionInfo"), "10.0");
    // Seven parameters: module, lang, token, uuid, versionType, versionInfo and account; any more
    // would mean a value was split.
    EXPECT_EQ(asked.params.size(), 7u);
  }
}

// A page that fails, or does not come within the ticks, is replaced by the
// offline page (never left blank or loading), and the panel is told once.
TEST_F(PVRoomQueryWorkerTest, LoadingPollShowsThePagesOrTheOfflinePageAndTellsThePanel) {
  struct Case {
    const char* name;
    HeldViews::Load load;
    int ticksToPages;    // 0: the pages never show
    int ticksToOffline;  // 0: the offline page never shows
  };
  // With kNever the loading page stays through tick kLoadingTicks - 1 and the offline page appears
  // at tick kLoadingTicks; a failed load goes offline at tick 1.
  const Case cases[] = {{"page loads", HeldViews::kAtOnce, 1, 0},
                        {"page fails", HeldViews::kFailAtOnce, 0, 1},
                        {"page never completes", HeldViews::kNever, 0, CPVRoom::kLoadingTicks}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views.load = c.load;
    MakeRoom();
    room->InitCategories();
    // Before any tick only the loading page shows.
    EXPECT_TRUE(Visible(room->GetLoadingPage()));
    EXPECT_FALSE(Visible(room->GetPageUp()));
    for (int tick = 1; tick <= CPVRoom::kLoadingTicks; ++tick) {
      TickLoadingPoll();
      // A state is expected from its first tick onward; 0 means never.
      const bool pages = c.ticksToPages != 0 && tick >= c.ticksToPages;
      const bool offline = c.ticksToOffline != 0 && tick >= c.ticksToOffline;
      ASSERT_EQ(Visible(room->GetPageUp()), pages) << "tick " << tick;
      ASSERT_EQ(Visible(room->GetPageDown()), pages) << "tick " << tick;
      ASSERT_EQ(Visible(room->GetOfflinePage()), offline) << "tick " << tick;
      ASSERT_EQ(Visible(room->GetLoadingPage()), !pages && !offline) << "tick " << tick;
      // The timeout count reaches 1 with the offline page and stays there.
      ASSERT_EQ(host.CountSent(WM_PV_PAGE_TIMEOUT), offline ? 1 : 0) << "tick " << tick;
    }
    const auto timeouts = host.Sent(WM_PV_PAGE_TIMEOUT);
    if (c.ticksToOffline) {
      ASSERT_EQ(timeouts.size(), 1u);
      // The timeout's lParam is the room itself as a CWnd pointer.
      EXPECT_EQ(timeouts[0].lParam, reinterpret_cast<LPARAM>(static_cast<CWnd*>(room.get())));
      EXPECT_TRUE(room->IsShowingOffline());
    }
    // Twice the loading ticks more must send no further timeout, showing the poll has stopped
    // rather than firing again.
    for (int tick = 0; tick < 2 * CPVRoom::kLoadingTicks; ++tick) TickLoadingPoll();
    EXPECT_EQ(host.CountSent(WM_PV_PAGE_TIMEOUT), static_cast<int>(timeouts.size())) << "polling stopped";
  }
}

TEST_F(PVRoomQueryWorkerTest, OfflineShowsOnlyTheOfflinePageInTheCentreBox) {
  // With the network off the room must show the offline page without asking the peer anything, as
  // the final request count checks.
  community.SetNetwork(false);
  // The installed offline page, in the program folder the room reads.
  const std::filesystem::path page = "system/pages/community/offline.html";
  // The page is copied under the module path, where the room reads it, overwriting any copy
  // already there.
  const std::filesystem::path installed = std::filesystem::path(Text(WAGetModulePath())) / page;
  std::filesystem::create_directories(installed.parent_path());
  std::filesystem::copy_file(std::filesystem::path(Text(CString(QV_SYSTEM_DIR))) / "pages/community/offline.html",
                             installed, std::filesystem::copy_options::overwrite_existing);
  struct Case {
    const char* name;
    CRect rect;
    CRect box;  // room coordinates
  };
  // Both boxes are 584 by 334. In the wide room it is centred: (784 - 584) / 2 = 100 and (534 -
  // 334) / 2 = 100. The narrow room is smaller than the box, so the box sits at the room's origin
  // and overhangs it.
  const Case cases[] = {{"wide room", CRect(0, 0, 784, 534), CRect(100, 100, 684, 434)},
                        {"narrow room", CRect(0, 0, 500, 300), CRect(0, 0, 584, 334)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRoom(1, c.rect);
    room->InitCategories();
    EXPECT_TRUE(room->IsShowingOffline());
    EXPECT_TRUE(Visible(room->GetOfflinePage()));
    for (CWnd* hidden : {static_cast<CWnd*>(room->GetPageUp()), static_cast<CWnd*>(room->GetPageDown()),
                         static_cast<CWnd*>(room->GetLoadingPage()), static_cast<CWnd*>(room->List())})
      EXPECT_FALSE(Visible(hidden));
    CRect placed;
    room->GetOfflinePage()->GetWindowRect(&placed);
    // The window rectangle is in screen coordinates; converting it to the room's makes it
    // comparable with the box column.
    room->ScreenToClient(&placed);
    EXPECT_EQ(placed, c.box);
    EXPECT_EQ(room->GetOfflinePage()->GetView()->GetAddress(),
              host_sdk::FileAddressOf(CString(Utf8ToWide(installed.string()))));
    // Offline there is no loading poll, so no timeout arrives however long the clock runs.
    for (int tick = 0; tick < 2 * CPVRoom::kLoadingTicks; ++tick) TickLoadingPoll();
    EXPECT_EQ(host.CountSent(WM_PV_PAGE_TIMEOUT), 0) << "no polling offline";
  }
  EXPECT_EQ(community.peer.RequestCount(), 0u);
}

TEST_F(PVRoomQueryWorkerTest, ShowingSignedInFetchesCategoriesAndFillsTheListWithFiveResults) {
  // Four categories and seven items in the first, while the list shows only five.
  ServeCategories({"Nature", "City", "Space", "Sport"});
  ServeCategory(CPVRoom::kTitles, 0, "nature", 7);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  EXPECT_EQ(community.CountRequests("/servlet/getCategory"), 1u);
  CPVPageUp* up = room->GetPageUp();
  // Chooser i starts on category i and only the first is checked, so the room queries category 0.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(up->GetChooser(i)->GetCount(), 4);
    EXPECT_EQ(up->GetChooser(i)->GetCurSel(), i);
    EXPECT_EQ(up->GetChooser(i)->GetCheck(), i == 0);
  }
  EXPECT_EQ(up->GetSelectedCategory(), 0);
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"nature item 0", "nature item 1", "nature item 2",
                                                      "nature item 3", "nature item 4"}));
  EXPECT_EQ(room->GetItemCount(TRUE), 5);
  EXPECT_TRUE(Visible(room->List()));
  EXPECT_FALSE(Visible(room->GetPageDown()->GetStatusCtrl()));
  // The list's own messages: filled, then the item count.
  std::vector<UINT> order;
  // Only the last two of these messages are compared, since earlier notices may precede them.
  for (const auto& m : host.host.MainWindow().Received())
    if (m.message == WM_PV_LIST_FILLED || m.message == WM_ROOM_ALWAYS_NOTIFY) order.push_back(m.message);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(std::vector<UINT>(order.end() - 2, order.end()),
            (std::vector<UINT>{WM_PV_LIST_FILLED, WM_ROOM_ALWAYS_NOTIFY}));

  for (ENTITY* entity : room->Shown()) {
    EXPECT_EQ(entity->m_nRoomKind, ROOM_KIND_COMMUNITY_TITLE);
    EXPECT_EQ(static_cast<int>(entity->GetType()), 12);
  }

  // Shown again: the categories are not fetched twice.
  room->InitCategories();
  // The second fill still comes, from the categories already held.
  WaitFilled(2);
  EXPECT_EQ(community.CountRequests("/servlet/getCategory"), 1u);
}

TEST_F(PVRoomQueryWorkerTest, ChoosingACategoryQueriesItAndOnlyTheLastChoiceFillsTheList) {
  // Five categories so that index 4 exists; lists are served only for 0, 1 and 4, the ones the
  // test reaches.
  ServeCategories({"Nature", "City", "Space", "Sport", "Food"});
  ServeCategory(CPVRoom::kTitles, 0, "nature", 2);
  ServeCategory(CPVRoom::kTitles, 1, "city", 3);
  ServeCategory(CPVRoom::kTitles, 4, "food", 1);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  CPVPageUp* up = room->GetPageUp();
  CGComboBox* second = up->GetChooser(1);

  // A new selection in the second chooser checks it and asks for its index.
  second->SetCurSel(4);
  // Notification code 1 is the combo box selection change, with the chooser's window as lParam as
  // a real change would send.
  up->SendMessage(WM_COMMAND, MAKEWPARAM(CPVPageUp::kChooserIds[1], 1),
                  reinterpret_cast<LPARAM>(second->GetSafeHwnd()));
  // The choice becomes the current category at once, before any reply.
  EXPECT_EQ(room->GetCurrentCategory(), 4);
  EXPECT_TRUE(second->GetCheck());
  EXPECT_FALSE(up->GetChooser(0)->GetCheck());
  EXPECT_FALSE(up->GetChooser(2)->GetCheck());
  WaitFilled(2);
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"food item 0"}));
  std::string lastCategory;
  // The newest queryPIP request asked for category 4.
  for (const auto& r : community.peer.Requests())
    if (r.path == "/servlet/queryPIP") lastCategory = r.Param("cateId");
  EXPECT_EQ(lastCategory, "4");

  // Clicking the face of the checked chooser asks nothing; of another, its selection.
  const std::size_t before = community.CountRequests("/servlet/queryPIP");
  // A face click carries no window handle; the room tells choosers apart by control id.
  up->SendMessage(WM_COMMAND, MAKEWPARAM(CPVPageUp::kChooserIds[1], CBN_FACECLICKED), 0);
  EXPECT_EQ(room->GetCurrentCategory(), 4);
  up->SendMessage(WM_COMMAND, MAKEWPARAM(CPVPageUp::kChooserIds[0], CBN_FACECLICKED), 0);
  EXPECT_EQ(room->GetCurrentCategory(), 0);
  // Quickly another: the reply to the first no longer counts.
  room->SendMessage(WM_PV_QUERY_CATEGORY, CPVPageUp::kPageId, 1);
  WaitFilled(3);
  // One more pump lets any late reply for category 0 arrive, so the titles check would catch a
  // stale fill.
  host.host.Pump();
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"city item 0", "city item 1", "city item 2"}));
  // At least one query since the face clicks, counting the one for category 1.
  EXPECT_GE(community.CountRequests("/servlet/queryPIP"), before + 1);
}

// The choosers list the categories in id order and ask for the id at the
// chosen place, whatever gaps the service's ids have.
TEST_F(PVRoomQueryWorkerTest, ChooserPositionsStandForTheServicesGappedIds) {
  // Served out of order with gaps; the choosers must list them by id: 1 Nature, 2 City, 5 Space, 9
  // Sport.
  ServeCategoryIds({{9, "Sport"}, {1, "Nature"}, {5, "Space"}, {2, "City"}});
  ServeCategory(CPVRoom::kTitles, 1, "nature", 2);
  ServeCategory(CPVRoom::kTitles, 2, "city", 3);
  ServeCategory(CPVRoom::kTitles, 5, "space", 1);
  ServeCategory(CPVRoom::kTitles, 9, "sport", 2);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  // The first position holds id 1, so the opening query asks for 1, not 0.
  EXPECT_EQ(LastQueriedCategory(), "1");
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"nature item 0", "nature item 1"}));
  CPVPageUp* up = room->GetPageUp();
  ASSERT_EQ(up->GetChooser(0)->GetCount(), 4);
  const char* names[] = {"Nature", "City", "Space", "Sport"};
  for (int i = 0; i < 4; ++i) {
    CString text;
    up->GetChooser(0)->GetLBText(i, text);
    EXPECT_EQ(Text(text), names[i]) << i;
  }
  struct Case {
    int chooser;
    int position;
    const char* id;
    std::vector<std::string> titles;
  };
  // Position 1 maps to id 2, position 3 to id 9 and position 2 to id 5, each from a different
  // chooser.
  const Case cases[] = {{1, 1, "2", {"city item 0", "city item 1", "city item 2"}},
                        {2, 3, "9", {"sport item 0", "sport item 1"}},
                        {0, 2, "5", {"space item 0"}}};
  // Running total for WaitFilled, starting after the first fill.
  int filled = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CGComboBox* chooser = up->GetChooser(c.chooser);
    chooser->SetCurSel(c.position);
    up->SendMessage(WM_COMMAND, MAKEWPARAM(CPVPageUp::kChooserIds[c.chooser], 1),
                    reinterpret_cast<LPARAM>(chooser->GetSafeHwnd()));
    WaitFilled(++filled);
    EXPECT_EQ(LastQueriedCategory(), c.id);
    EXPECT_EQ(room->GetCurrentCategory(), std::stoi(c.id));
    EXPECT_EQ(ShownTitles(), c.titles);
  }
  // Changing choosers never refetches the category list.
  EXPECT_EQ(community.CountRequests("/servlet/getCategory"), 1u);
}

// A silent service holds only the worker: showing the room returns at once,
// the list follows when the reply comes, and closing the room meanwhile
// ends the fetch.
TEST_F(PVRoomQueryWorkerTest, CategoryListIsFetchedOnTheWorker) {
  // Held before the reply is sent, so the getCategory request reaches the peer and waits there.
  PeerReply held{200, "<categories><category categoryid=\"3\">Nature</category></categories>", "text/xml"};
  held.hold = PeerReply::Hold::BeforeReply;
  community.SetCategories(held);
  ServeCategory(CPVRoom::kTitles, 3, "nature", 2);
  MakeRoom();
  room->InitCategories();
  // WaitUntilHeld succeeding after InitCategories has returned shows the fetch did not block this
  // thread.
  ASSERT_TRUE(community.peer.WaitUntilHeld(1));
  EXPECT_EQ(ChooserCount(), 0);
  // -1 while no category list has arrived, and no item query is made before one does.
  EXPECT_EQ(room->GetCurrentCategory(), -1);
  EXPECT_EQ(community.CountRequests("/servlet/queryPIP"), 0u);
  community.peer.Release();
  WaitFilled(1);
  // The held reply carried one category, id 3, and the query that follows asks for it.
  EXPECT_EQ(ChooserCount(), 1);
  EXPECT_EQ(LastQueriedCategory(), "3");

  // Closed while the service is silent: the worker is stopped, not waited out.
  PeerReply silent = held;
  LoopbackPeer other;
  other.Route("POST", "/servlet/getCategory", silent);
  // Points the next room at the second peer.
  CommunityPeer::Setting(L"ServerHost", CString(Utf8ToWide(other.HostPort())));
  MakeRoom();
  room->InitCategories();
  ASSERT_TRUE(other.WaitUntilHeld(1));
  // Destroying the room while the request is held must return; waiting for the worker would hang
  // the test here.
  room.reset();
  // The closed room made only the one request to the second peer.
  EXPECT_EQ(other.RequestCount(), 1u);
}

TEST_F(PVRoomQueryWorkerTest, StaleQueryRepliesAreDropped) {
  ServeCategories({"Nature", "City"});
  ServeCategory(CPVRoom::kTitles, 0, "nature", 2);
  ServeCategory(CPVRoom::kTitles, 1, "city", 3);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  // Category 1 is chosen by the same message the upper page sends.
  room->SendMessage(WM_PV_QUERY_CATEGORY, CPVPageUp::kPageId, 1);
  WaitFilled(2);
  ASSERT_EQ(ShownTitles().size(), 3u);
  const int filled = host.CountSent(WM_PV_LIST_FILLED);
  // A late report of the earlier category changes nothing.
  room->SendMessage(WM_PV_QUERY_DONE, 0, 0);
  EXPECT_EQ(host.CountSent(WM_PV_LIST_FILLED), filled);
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"city item 0", "city item 1", "city item 2"}));
  // The current category's report fills again.
  room->SendMessage(WM_PV_QUERY_DONE, 1, 0);
  EXPECT_EQ(host.CountSent(WM_PV_LIST_FILLED), filled + 1);
}

TEST_F(PVRoomQueryWorkerTest, SignedOutShowsFetchesNothing) {
  ServeCategories({"Nature"});
  // Signed out before the room is made, so InitCategories must start no fetch.
  PVLoginData::SetLoggedIn(FALSE);
  MakeRoom();
  room->InitCategories();
  // A pump gives any posted work a chance to run before the counts are read.
  host.host.Pump();
  EXPECT_EQ(community.peer.RequestCount(), 0u);
  // -1 and a hidden list mean no category was chosen and nothing shown.
  EXPECT_EQ(room->GetCurrentCategory(), -1);
  EXPECT_FALSE(Visible(room->List()));
}

TEST_F(PVRoomQueryWorkerTest, NavigatingToTheSignOutAddressSignsTheUserOut) {
  MakeRoom();
  room->InitCategories();
  struct Case {
    const char* name;
    const wchar_t* address;
    BOOL signedIn;
  };
  // The sign-out marker is matched in any letter case and anywhere in the address, with or without
  // a query string.
  const Case cases[] = {
      {"other page", L"https://example.invalid/community/home", TRUE},
      {"sign-out, mixed case", L"https://example.invalid/servlet/PlaventaSignOut?x=1", FALSE},
      {"sign-out, upper case", L"https://example.invalid/PLAVENTASIGNOUT", FALSE},
  };
  // The view came from HeldViews, so the cast reaches Go, which drives a navigation as a link in
  // the page would.
  auto* view = static_cast<HeldViews::View*>(room->GetPageUp()->GetInformationPage()->GetView());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before each case, so each sign-out is seen on its own.
    PVLoginData::SetLoggedIn(TRUE);
    // The sink lets every navigation continue, sign-out included; only the login state changes.
    EXPECT_TRUE(view->Go(c.address)) << "the navigation goes on";
    EXPECT_EQ(PVLoginData::IsLoggedIn(), c.signedIn);
  }
  // The room follows when the panel refreshes its login state.
  PVLoginData::SetLoggedIn(FALSE);
  // The room reads the new login state only through RefreshOnlineState, which then hides the
  // signed-in controls.
  room->RefreshOnlineState();
  EXPECT_FALSE(room->IsSignedIn());
  EXPECT_FALSE(Visible(room->GetPageDown()->GetSearchEdit()));
}

TEST_F(PVRoomQueryWorkerTest, BrowserActionsOpenOnlyWebAddresses) {
  // Created first so every launch the room makes while it lives is recorded.
  RecordingLauncher launcher;
  ServeCategories({"Nature"});
  ServeCategory(CPVRoom::kTitles, 0, "nature", 1);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  CPVPageDown* down = room->GetPageDown();
  // The expected search address is on the peer's own host and port.
  const std::string site = "http://" + community.peer.HostPort();

  // Enter in the search box with a text searches titles (kind 0).
  down->GetSearchEdit()->SetWindowTextW(L"abc");
  // 13 is the Enter key; the address carries kind 0 for titles, the aspect as 16_9 and the typed
  // text.
  down->SendMessage(WM_EDIT_KEY, CPVPageDown::kSearchEditId, 13);
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened.back(), site + "/search?kind=0&aspect=16_9&q=abc");
  // Other keys and an empty text do nothing.
  down->SendMessage(WM_EDIT_KEY, CPVPageDown::kSearchEditId, 'a');
  down->GetSearchEdit()->SetWindowTextW(L"");
  down->SendMessage(WM_EDIT_KEY, CPVPageDown::kSearchEditId, 13);
  // Still one launch: neither the 'a' key nor Enter with an empty box opened anything.
  EXPECT_EQ(launcher.opened.size(), 1u);

  // The hover tip's Open takes the item's page address, web addresses only.
  CLibToolTipWnd tip(host.layout.get(), L"skin_Library_ToolTips_Download.xml", host.Panel(), 16200,
                     CRect(0, 0, 300, 200), FALSE, 0, 255);
  auto* entity = static_cast<PV_ENTITY*>(room->Shown()[0]);
  // The tip offers either address as its Open target, but clicking Open launches only the http
  // one.
  for (const wchar_t* address : {L"http://127.0.0.1:1/item/7", L"file:///etc/passwd"}) {
    entity->m_Info.PipUrl = address;
    room->List()->SetHotItem(0);
    // FillToolTip returns 1 for the hot item, item 0 here.
    ASSERT_EQ(room->FillToolTip(&tip), 1);
    EXPECT_EQ(tip.GetOpenTarget(), CString(address));
    tip.SendMessage(WM_COMMAND, MAKEWPARAM(CLibToolTipWnd::kOpenId, BN_CLICKED), 0);
  }
  // Two launches in all: the earlier search and the http item page.
  EXPECT_EQ(launcher.opened.size(), 2u);
  EXPECT_EQ(launcher.opened.back(), "http://127.0.0.1:1/item/7");
}

TEST_F(PVRoomQueryWorkerTest, ItemQuestionsAndContextMenu) {
  // The presenter records every menu the room would show; the scope installs it for the test's
  // length.
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope{&presenter};
  ServeCategories({"Nature"});
  ServeCategory(CPVRoom::kTitles, 0, "nature", 2);
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  struct InfoCase {
    int index;
    BOOL answer;
    UINT text;
  };
  // Index 0 reports the custom text and index 1 the downloaded text; index 2 is past the two items
  // served, so the answer is FALSE and the outputs are not read.
  for (const InfoCase& c : {InfoCase{0, TRUE, IDS_TEMPLATE_CUSTOM}, InfoCase{1, TRUE, IDS_TEMPLATE_DOWNLOADED},
                            InfoCase{2, FALSE, 0}}) {
    SCOPED_TRACE(c.index);
    int id = -1;
    wchar_t text[64] = {};
    EXPECT_EQ(room->GetItemInfo(c.index, &id, text, 64), c.answer);
    if (c.answer) {
      // The id returned is the item's index.
      EXPECT_EQ(id, c.index);
      EXPECT_EQ(CString(text), LoadResString(c.text));
    }
  }
  // A right click without a selection shows no menu but tells the panel.
  NMHDR click{room->List()->GetSafeHwnd(), CPVRoom::kListId, NM_RCLICK};
  // The notify has the list's window and id with NM_RCLICK, as the list control itself would send.
  room->SendMessage(WM_NOTIFY, CPVRoom::kListId, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(host.CountSent(WM_ROOM_CONTEXT_MENU), 1);
  EXPECT_EQ(room->GetSelectedCount(), 0);
  EXPECT_TRUE(presenter.Seen().empty());
  // Selection is set on the list control directly.
  room->List()->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(room->GetSelectedCount(), 1);
  // With a selection only adding to the timeline is offered.
  presenter.ExpectMenu(0);
  room->SendMessage(WM_NOTIFY, CPVRoom::kListId, reinterpret_cast<LPARAM>(&click));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  int enabled = 0;
  const std::vector<MenuItemTemplate> menu = presenter.Seen()[0].menu;
  for (const MenuItemTemplate& item : menu) {
    if (item.IsSeparator() || item.IsPopup()) continue;
    // An entry counts as enabled unless MF_GRAYED is set; separators and pop-ups are skipped.
    const bool on = (item.flags & MF_GRAYED) == 0;
    // Only the entry with id 10711 may be enabled, and the count below confirms exactly one.
    EXPECT_EQ(on, item.id == 10711u) << item.id;
    enabled += on ? 1 : 0;
  }
  EXPECT_EQ(enabled, 1);
  NMLISTVIEW drag{};
  // A begin-drag notify on item 1; the room records it as its drag item and tells the panel once.
  drag.hdr = NMHDR{room->List()->GetSafeHwnd(), CPVRoom::kListId, LVN_BEGINDRAG};
  drag.iItem = 1;
  room->SendMessage(WM_NOTIFY, CPVRoom::kListId, reinterpret_cast<LPARAM>(&drag));
  EXPECT_EQ(host.CountSent(WM_ROOM_DRAG_BEGUN), 1);
  EXPECT_EQ(room->GetDragItem(), 1);
}

TEST_F(PVRoomQueryWorkerTest, ResultItemsAreNamedAndDrawnPerView) {
  ServeCategories({"Nature"});
  // 100 characters, longer than an entity name can hold.
  const std::string longTitle(100, 'x');
  PeerItem item{"long", longTitle};
  community.ServeItemFiles(item);
  community.SetList("TT", "16:9", 0,
                    PeerReply{200, "<PIPs>" + community.ItemXml(item) + "</PIPs>", "text/xml"});
  MakeRoom();
  room->InitCategories();
  WaitFilled(1);
  ASSERT_EQ(room->Shown().size(), 1u);
  // Cut to what the name holds, its terminator included.
  EXPECT_EQ(CString(room->Shown()[0]->m_szName),
            CString(Utf8ToWide(longTitle.substr(0, kEditObjectNameLength - 1))));
  // The full title stays in m_Info.Title; only m_szName is cut.
  EXPECT_EQ(Text(static_cast<PV_ENTITY*>(room->Shown()[0])->m_Info.Title), longTitle);

  struct ViewCase {
    const char* name;
    int mode;
    CSize size;  // empty: no picture
  };
  // Icon pictures are 136 wide and 104 + 19 = 123 high, the icon size from MakeRoom plus 19 rows;
  // report pictures are the 24 by 22 report size; view mode 2 gives no picture.
  const ViewCase cases[] = {{"icon view", 0, CSize(136, 104 + 19)},
                            {"report view", 1, CSize(24, 22)},
                            {"other view", 2, CSize()}};
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SetViewMode(c.mode);
    HBITMAP picture = room->GetItemBitmap(0);
    if (c.size == CSize()) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_NE(picture, nullptr);
    BITMAP info{};
    GetObject(picture, sizeof(info), &info);
    EXPECT_EQ(CSize(info.bmWidth, info.bmHeight), c.size);
    // The test deletes each returned bitmap after measuring it.
    DeleteObject(picture);
  }
  // Only one item was served, so index 1 is out of range and gives null.
  EXPECT_EQ(room->GetItemBitmap(1), nullptr) << "no such item";
}

}  // namespace
}  // namespace community_test
