/*
 * Parameterized tests build a community page the way the panel does on first show, then check its
 * window, list, room kind, mode and content type, and how its login view follows the network
 * state. Each test runs once per PageCase. MakePage constructs and creates the page, then clears
 * the main window's record so each test's checks start from what it triggers itself. The fixture's
 * destructor resets the network probe, so a fake probe set by one test does not reach the next.
 */
#include "online/community/pv_room.h"

#include <gtest/gtest.h>

#include "host_sdk/net/network_state.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

// One instance of the suite. The name becomes the test-name suffix, id and mode go to the page's
// constructor, and contentType is what the page must report right after creation.
struct PageCase {
  const char* name;
  UINT id;
  int mode;
  int contentType;
};

class PVRoomTest : public ::testing::TestWithParam<PageCase> {
 protected:
  ~PVRoomTest() override { host_sdk::SetNetworkProbe({}); }

  // The way the panel makes a community page on its first show.
  std::unique_ptr<Open<CPVRoom>> MakePage() {
    const PageCase& c = GetParam();
    auto page = std::make_unique<Open<CPVRoom>>(host.Panel(), host.layout.get(), &kRoomRect, c.id, c.mode);
    created = page->Create(L"", L"", WS_CHILD | WS_VISIBLE, kRoomRect, host.Panel(), CPVRoom::kListId,
                           CPVRoom::kSecondListId, host.layout.get(), 0);
    // Creation may itself talk to the main window, so its record is cleared after Create rather
    // than before.
    host.host.MainWindow().Clear();
    return page;
  }

  RoomHost host;
  // Result of Create in MakePage, kept so a test can assert on it; it stays FALSE until MakePage
  // runs.
  BOOL created = FALSE;
};

TEST_P(PVRoomTest, CreateMakesThePageWindowAndItsList) {
  auto page = MakePage();
  ASSERT_TRUE(created);
  EXPECT_EQ(page->GetParent(), host.Panel());
  ASSERT_NE(page->List(), nullptr);
  EXPECT_EQ(page->List()->GetDlgCtrlID(), static_cast<int>(CPVRoom::kListId));
  EXPECT_EQ(page->GetRoomType(), ROOM_KIND_TEMPLATE_OBJECT);
  EXPECT_EQ(page->GetMode(), GetParam().mode);
  EXPECT_EQ(page->GetContentType(), GetParam().contentType);
  // An empty page still announces its refresh: zero items, yet exactly one items-changed message.
  page->RefreshItems();
  EXPECT_EQ(page->GetItemCount(TRUE), 0);
  EXPECT_EQ(host.CountSent(WM_ROOM_ITEMS_CHANGED), 1);
}

TEST_P(PVRoomTest, ContentTypeIsWhatThePanelLastSet) {
  auto page = MakePage();
  page->SetContentType(CPVRoom::kParticles);
  EXPECT_EQ(page->GetContentType(), CPVRoom::kParticles);
  page->SetContentType(CPVRoom::kPiPObjects);
  EXPECT_EQ(page->GetContentType(), CPVRoom::kPiPObjects);
}

TEST_P(PVRoomTest, LoginViewShowsTheOfflinePageWithoutNetwork) {
  auto page = MakePage();
  struct LoginCase {
    const char* name;
    bool network;
    BOOL signedIn;
    BOOL offline;
    BOOL shownSignedIn;
  };
  // No network wins over sign-in: in the "offline" case a signed-in user gets the offline page and
  // is not shown as signed in.
  const LoginCase cases[] = {{"online signed in", true, TRUE, FALSE, TRUE},
                             {"online signed out", true, FALSE, FALSE, FALSE},
                             {"offline", false, TRUE, TRUE, FALSE}};
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is captured by value, so the probe keeps answering for this case even after the
    // loop moves on.
    host_sdk::SetNetworkProbe([network = c.network] { return network; });
    page->UpdateLoginView(c.signedIn);
    EXPECT_EQ(page->IsShowingOffline(), c.offline);
    EXPECT_EQ(page->IsSignedIn(), c.shownSignedIn);
  }
}

// The third argument names each instance from PageCase::name, giving suffixes such as /page_a and
// /page_b.
INSTANTIATE_TEST_SUITE_P(Pages, PVRoomTest,
                         ::testing::Values(PageCase{"page_a", CPVRoom::kPageAId, 0, CPVRoom::kPiPObjects},
                                           PageCase{"page_b", CPVRoom::kPageBId, 1, CPVRoom::kTitles}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rooms_test
