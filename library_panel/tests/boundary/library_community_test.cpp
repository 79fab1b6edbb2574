// The community rooms as the host sees them: the panel shows a room, the
// room waits for the service's embedded page, and the panel tells the user
// when it does not come.

#include <memory>
#include <string>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/web/page_view.h"

namespace library_test {
namespace {

// Page views that finish loading at once, or never.
class PageViews {
 public:
  class View : public host_sdk::IPageView {
   public:
    explicit View(const bool* loads) : loads_(loads) {}
    void SetSink(host_sdk::IPageViewSink* sink) override { sink_ = sink; }
    void Navigate(const CString& address) override {
      if (sink_ && sink_->OnBeforeNavigate(address)) return;
      address_ = address;
      if (*loads_ && sink_) sink_->OnLoadFinished(true);
    }
    CString GetAddress() const override { return address_; }
    bool CallScript(const CString&, const std::vector<CString>&) override { return false; }
    void Place(const CRect&, bool) override {}

   private:
    const bool* loads_;
    host_sdk::IPageViewSink* sink_ = nullptr;
    CString address_;
  };

  PageViews() {
    host_sdk::SetPageViewFactory(
        [this](CWnd*) -> std::unique_ptr<host_sdk::IPageView> { return std::make_unique<View>(&loads); });
  }
  ~PageViews() { host_sdk::SetPageViewFactory({}); }

  bool loads = false;
};

class CommunityRoomTest : public PanelTest {
 protected:
  CommunityRoomTest() {
    host_sdk::SetNetworkProbe([this] { return network_; });
    PVLoginData::SetLoggedIn(FALSE);
  }
  ~CommunityRoomTest() override { host_sdk::SetNetworkProbe({}); }

  int TimeoutBoxes() const {
    int n = 0;
    for (const ModalRequest& r : presenter_.Seen())
      n += r.kind == ModalRequest::Kind::MessageBox && r.text == LoadResString(IDS_COMMUNITY_PAGE_OFFLINE) ? 1 : 0;
    return n;
  }

  bool network_ = true;
  PageViews views_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scope_{&presenter_};
};

TEST_F(CommunityRoomTest, PanelTellsTheUserWhenTheEmbeddedPageDoesNotLoad) {
  struct Case {
    const char* name;
    const wchar_t* host;  // the service host setting; null: none (a new user's)
    bool network;
    bool pageLoads;
    int boxes;
    int tick;  // the poll of 200 ms that tells (when boxes)
  };
  const Case cases[] = {{"page never loads", L"community.invalid", true, false, 1, 25},
                        {"page loads", L"community.invalid", true, true, 0, 25},
                        {"offline", L"community.invalid", false, false, 0, 25},
                        // No address for the page: nothing is coming, the first poll tells.
                        {"no service host", nullptr, true, true, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = c.host ? CString(c.host) : CString();
    network_ = c.network;
    views_.loads = c.pageLoads;
    presenter_.Reset();
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomCommunityB);
    ASSERT_EQ(library_->GetCurrentRoom(), kRoomCommunityB);
    if (c.boxes) presenter_.ExpectMessageBox(IDOK);
    // The polls before go by quietly.
    for (int tick = 1; tick < c.tick; ++tick) host_.Advance(200);
    EXPECT_EQ(TimeoutBoxes(), 0);
    host_.Advance(200);
    EXPECT_EQ(TimeoutBoxes(), c.boxes);
    // The room stops polling: nothing more, however long it waits.
    for (int tick = 0; tick < 50; ++tick) host_.Advance(200);
    EXPECT_EQ(TimeoutBoxes(), c.boxes);
    EXPECT_TRUE(presenter_.Failures().empty());
    Release();
  }
}

}  // namespace
}  // namespace library_test
