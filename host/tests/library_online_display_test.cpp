// The online content in the demo host, reached as a user reaches it with the
// mouse. The photo, album and sound download dialogs (the online button, then
// the menu entry), walked step by step: on the screen every button shows its
// caption inside its own rectangle, no two controls lie over each other nor
// under the page view, and the strip along the top is written in; a
// dialog opened again starts at its first step as it looked on the first
// visit. The community room with its service unreachable: the offline page
// in place of the embedded page, the room buttons drawn and working.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/library_host_demo.h"
#include "host/library_host_loop.h"
#include "host/library_host_view.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/community_addresses.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/web/engine/web_engine_view.h"
#include "host_sdk/web/page_view_wnd.h"
#include "library_panel/library_contract.h"
#include "library_frame/online_download_dialogs.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/freesound_dlg.h"
#include "online/photo_services/picasa_dlg.h"
#include "test_support/display/dialog_checks.h"
#include "test_support/display/online_host_fixture.h"
#include "test_support/display/pixels.h"
#include "test_support/display/view_input.h"
#include "test_support/net/socket_peers.h"
#include "library_panel/command_ids.h"

namespace {

// The binary's one QApplication comes from its environment in library_host_display_test.cpp.

// What one step of a dialog shows: the ids of its shown controls and the
// picture of the dialog.
struct StepView {
  std::set<int> shown;
  QImage picture;
};

// Scripted modals that let the test look at the screen while one shows.
class PresenterWithLook : public ScriptedModalPresenter {
 public:
  std::function<void(const ModalRequest&)> onPresent;
  ModalAnswer Present(const ModalRequest& request) override {
    if (onPresent) onPresent(request);
    return ScriptedModalPresenter::Present(request);
  }
};

class OnlineOnScreenTest : public test_display::OnlineHostFixture<PresenterWithLook> {
 protected:
  void SetUp() override {
    // Keys of no service; every address is one where nothing listens.
    StartHost(
        "api_key = 0123456789abcdef0123456789abcdef\nshared_secret = 0123456789abcdef\n"
        "site = https://127.0.0.1:9\nalbum_accounts = https://127.0.0.1:9\n"
        "album_feed = https://127.0.0.1:9\n"
        "sound_api_key = 00112233445566778899aabbccddeeff\nsound_server = 127.0.0.1:9\n");
  }
  // What the screen shows now, as the host puts it there.
  QImage Screen() {
    driver.Pump();
    QApplication::processEvents();
    return view.Frame().copy();
  }

  // The checks of one step, on the screen; what the step shows comes back.
  StepView CheckStep(CWnd& dialog, const std::string& where) {
    SCOPED_TRACE(where);
    const QImage screen = Screen();
    const CRect box = OnScreen(dialog);
    StepView step;
    step.picture = screen.copy(box.left, box.top, box.Width(), box.Height());
    EXPECT_TRUE(QRect(0, 0, screen.width(), screen.height()).contains(QRect(box.left, box.top, box.Width(), box.Height())))
        << "the dialog does not fit on the screen";
    const std::vector<test_display::ShownControl> shown = test_display::ShownControlsFitAndKeepApart(dialog);
    for (const test_display::ShownControl& control : shown) {
      step.shown.insert(control.id);
      if (!control.captioned) continue;
      // The caption is drawn there: more than the face and its frame.
      CRect inside = control.rect;
      inside.DeflateRect(2, 2);
      EXPECT_GT(test_display::ColoursIn(screen, inside), 3)
          << "no caption on the screen in button " << control.id;
    }
    EXPECT_GT(shown.size(), 2u);
    // The strip along the dialog's top says where the user is: the dialog's
    // caption, or the title of its step.
    const CRect strip(box.left + 8, box.top + 8, box.right - 8, box.top + 40);
    EXPECT_GT(test_display::ColoursIn(screen, strip), 3) << "nothing is written in the caption strip";
    return step;
  }
};

TEST_F(OnlineOnScreenTest, DownloadDialogsShowEveryCaptionInItsButtonAndReopenAtTheFirstStep) {
  struct Step {
    const char* name;
    std::vector<UINT> clicks;  // what the user clicks to get there
  };
  struct DialogCase {
    const char* name;
    UINT entry;
    UINT close;
    std::vector<Step> steps;
  };
  const DialogCase dialogs[] = {
      {"photo",
       kOnlinePhotoDownloadCommand,
       IDC_FLICKR_CLOSE,
       {{"sign-in", {}},
        {"terms", {IDC_FLICKR_WITHOUT_ACCOUNT, IDC_FLICKR_NEXT}},
        {"search", {IDC_FLICKR_AGREE, IDC_FLICKR_NEXT}},
        {"popular tags", {IDC_FLICKR_TAB_TAGS}},
        {"regions", {IDC_FLICKR_TAB_REGIONS}}}},
      {"album",
       kOnlineAlbumDownloadCommand,
       IDC_PICASA_CANCEL,
       {{"sign-in", {}},
        {"terms", {IDC_PICASA_WITHOUT_ACCOUNT, IDC_PICASA_NEXT}},
        {"search", {IDC_PICASA_AGREE, IDC_PICASA_NEXT}}}},
      {"sound",
       kOnlineSoundDownloadCommand,
       IDC_FREESOUND_CLOSE,
       {{"terms", {}},
        {"search", {IDC_FREESOUND_AGREE, IDC_FREESOUND_CONTINUE}},
        {"tags", {IDC_FREESOUND_TAGS_VIEW}}}},
  };
  for (const DialogCase& d : dialogs) {
    SCOPED_TRACE(d.name);
    StepView first;
    int visits = 0;
    const auto walk = [&](CGBaseDlg& dialog) {
      ++visits;
      if (visits == 1) {
        for (const Step& step : d.steps) {
          for (UINT id : step.clicks) Click(dialog, id);
          const StepView seen = CheckStep(dialog, std::string(d.name) + ", " + step.name);
          if (step.clicks.empty()) first = seen;
          seen.picture.save(QStringLiteral("download_dialog_%1_%2.png")
                                .arg(QString::fromUtf8(d.name), QString::fromUtf8(step.name).replace(' ', '_')));
        }
      } else {
        // Opened again: the first step, as it was, not the last visit's step.
        const StepView again = CheckStep(dialog, std::string(d.name) + ", reopened");
        EXPECT_EQ(again.shown, first.shown);
        EXPECT_TRUE(again.picture == first.picture) << "the reopened dialog does not look like its first step";
        again.picture.save(QStringLiteral("download_dialog_%1_reopened.png").arg(QString::fromUtf8(d.name)));
      }
      Click(dialog, d.close);
      if (dialog.IsModalRunning()) dialog.EndDialog(IDCANCEL);
    };
    // The user acts once the dialog waits for input, in the host's own modal loop.
    host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
      QTimer::singleShot(0, &view, [&walk, &dialog] { walk(dialog); });
    });
    for (int visit = 0; visit < 2; ++visit) {
      presenter.ExpectMenu(d.entry);
      ClickTheOnlineButton();
      driver.Pump();
    }
    EXPECT_EQ(visits, 2);
    host_sdk::SetModalDialogHook(nullptr);
  }
}

// Real browser views over the view. Their engine resolves no name under
// .invalid (that name never resolves anyway): nothing leaves the machine.
void UseBrowserViews(library_host::HostView& view) {
  library_host::AllowBrowserViewsWithoutSandboxForRoot();
  std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
  if (flags.empty()) flags = "--disable-gpu";
  if (flags.find("--host-resolver-rules") == std::string::npos) flags += " --host-resolver-rules=\"MAP *.invalid ~NOTFOUND\"";
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  host_sdk::InstallWebEngineViews(&view);
}

// The browser views the user sees: shown, over the screen.
std::vector<QWebEngineView*> BrowsersOnScreen(library_host::HostView& view) {
  std::vector<QWebEngineView*> shown;
  for (QWebEngineView* browser : view.findChildren<QWebEngineView*>())
    if (browser->isVisible() && !browser->geometry().isEmpty()) shown.push_back(browser);
  return shown;
}

// The page views of a window's tree that are on the screen, with their addresses.
void ShownPages(CWnd& wnd, std::vector<CString>& addresses) {
  for (CWnd* child = wnd.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (!child->IsWindowVisible()) continue;
    if (auto* page = dynamic_cast<CPageViewWnd*>(child); page && page->GetView())
      addresses.push_back(page->GetView()->GetAddress());
    ShownPages(*child, addresses);
  }
}

// The community room asks a service where nothing listens while the machine
// has a network: the browser view's page fails, the room shows its offline
// page and the panel says so; the room buttons stay drawn and take the user
// to another room.
TEST_F(OnlineOnScreenTest, CommunityRoomWithoutItsServiceShowsTheOfflinePageAndTheRoomButtonsWork) {
  const UINT roomButtons[] = {panel_cmd::kRoomButtonMedia,      panel_cmd::kRoomButtonEffects,
                              panel_cmd::kRoomButtonTitles,     panel_cmd::kRoomButtonTransitions,
                              panel_cmd::kRoomButtonPiPObjects, panel_cmd::kRoomButtonParticles};
  const std::string refused = host_sdk::test::RefusedHostPort();
  StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"Scheme") = L"http";
  StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = CString(Utf8ToWide(refused));
  UseBrowserViews(view);

  Click(*main.Panel(), panel_cmd::kRoomButtonTitles);
  ASSERT_EQ(main.Panel()->GetCurrentRoom(), kRoomTitles);
  bool looked = false;
  presenter.ExpectMessageBox(IDOK);
  presenter.onPresent = [&](const ModalRequest&) {
    looked = true;
    // While the panel tells the user, its one page on the screen is the room's offline page.
    EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomCommunityB);
    std::vector<CString> pages;
    ShownPages(*main.Panel(), pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].Find(L"offline.html"), -1) << WideToUtf8(pages[0].View());
    // The host draws the panel as it stands under every modal it shows.
    view.Compose();
    const QImage screen = view.Frame().copy();
    screen.save(QStringLiteral("community_offline.png"));
    for (UINT id : roomButtons) {
      CWnd* button = main.Panel()->GetDlgItem(static_cast<int>(id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_TRUE(button->IsWindowVisible()) << id;
      EXPECT_TRUE(button->IsWindowEnabled()) << id;
      EXPECT_GT(test_display::ColoursIn(screen, OnScreen(*button)), 6)
          << "room button " << id << " is not drawn";
    }
  };
  Click(*main.Panel(), panel_cmd::kOpenCommunityRoom);
  ASSERT_EQ(main.Panel()->GetCurrentRoom(), kRoomCommunityB);
  // The room polls its page on the panel's clock; the browser loads on its own.
  for (int step = 0; step < 3000 && !looked; ++step) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    clock.Advance(20);
    driver.Pump();
  }
  EXPECT_TRUE(looked) << "the panel never said the page did not come";
  presenter.onPresent = nullptr;
  // The way back: the room the user came from, and the room buttons still switch rooms.
  EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomTitles);
  Click(*main.Panel(), panel_cmd::kRoomButtonMedia);
  EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomMedia);
  Click(*main.Panel(), panel_cmd::kRoomButtonTransitions);
  EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomTransitions);
  host_sdk::SetPageViewFactory({});
}

// The community room where no page can come: a service name that does not
// resolve, no service configured (a new user's settings), a machine without
// network. The room shows its offline page, alone and in its box, the panel
// says why where something failed, and once the user is elsewhere (back, or
// another room) no browser view is left over the panel; none lies over a
// dialog opened meanwhile either.
TEST_F(OnlineOnScreenTest, CommunityRoomThatGetsNoPageShowsItsOfflinePageAndLeavesNoBrowserBehind) {
  struct Case {
    const char* name;
    const wchar_t* host;  // the service host setting; null: none
    bool network;
    bool told;  // the panel says the page did not come (and goes back)
  };
  const Case cases[] = {
      {"a name that does not resolve", L"community.invalid", true, true},
      {"no service host", nullptr, true, true},
      {"no network", L"community.invalid", false, false},
  };
  UseBrowserViews(view);
  // The screen as the host puts it there after its latest pass (the room's
  // timers run on the test's clock, outside the host's passes).
  const auto composed = [this] {
    driver.Pump();
    QApplication::processEvents();
    view.Compose();
    return view.Frame().copy();
  };
  const auto offlineAlone = [this](const std::string& where) {
    SCOPED_TRACE(where);
    const std::vector<QWebEngineView*> shown = BrowsersOnScreen(view);
    ASSERT_EQ(shown.size(), 1u) << "browser views over the panel";
    EXPECT_TRUE(shown[0]->url().toString().endsWith(QStringLiteral("offline.html")))
        << shown[0]->url().toString().toStdString();
    EXPECT_EQ(shown[0]->size(), QSize(584, 334));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = c.host ? CString(c.host) : CString();
    host_sdk::SetNetworkProbe([network = c.network] { return network; });
    Click(*main.Panel(), panel_cmd::kRoomButtonTitles);
    ASSERT_EQ(main.Panel()->GetCurrentRoom(), kRoomTitles);
    bool told = false;
    if (c.told) {
      presenter.ExpectMessageBox(IDOK);
      presenter.onPresent = [&](const ModalRequest& request) {
        told = true;
        EXPECT_EQ(request.text, LoadResString(IDS_COMMUNITY_PAGE_OFFLINE));
        EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomCommunityB);
        view.Compose();
        offlineAlone("while the panel tells the user");
      };
    }
    Click(*main.Panel(), panel_cmd::kOpenCommunityRoom);
    ASSERT_EQ(main.Panel()->GetCurrentRoom(), kRoomCommunityB);
    // The browser fails on its own; the room polls on the panel's clock.
    for (int step = 0; step < 3000 && c.told && !told; ++step) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      clock.Advance(20);
      driver.Pump();
    }
    presenter.onPresent = nullptr;
    if (c.told) {
      EXPECT_TRUE(told) << "the panel never said the page did not come";
      EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomTitles);
    } else {
      composed();
      offlineAlone("offline");
      // Another room.
      Click(*main.Panel(), panel_cmd::kRoomButtonMedia);
      EXPECT_EQ(main.Panel()->GetCurrentRoom(), kRoomMedia);
    }
    composed().save(QStringLiteral("community_left_%1.png").arg(QString::fromUtf8(c.name).replace(' ', '_')));
    for (QWebEngineView* left : BrowsersOnScreen(view))
      ADD_FAILURE() << "a browser view outlived the community room: " << left->url().toString().toStdString();
    // A dialog opened now (from the media room, where the online button is):
    // no page lies over it but its own.
    Click(*main.Panel(), panel_cmd::kRoomButtonMedia);
    host_sdk::SetNetworkProbe([] { return true; });  // the dialog's menu needs the network
    bool looked = false;
    host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
      QTimer::singleShot(0, &view, [&] {
        looked = true;
        composed();
        const CRect on = OnScreen(dialog);
        const QRect box(on.left, on.top, on.Width(), on.Height());
        for (QWebEngineView* browser : BrowsersOnScreen(view))
          EXPECT_TRUE(box.contains(browser->geometry())) << browser->url().toString().toStdString();
        Click(dialog, IDC_FLICKR_CLOSE);
        if (dialog.IsModalRunning()) dialog.EndDialog(IDCANCEL);
      });
    });
    presenter.ExpectMenu(kOnlinePhotoDownloadCommand);
    Click(*main.Panel(), panel_cmd::kOnlineMenu);
    driver.Pump();
    host_sdk::SetModalDialogHook(nullptr);
    EXPECT_TRUE(looked) << "the photo dialog did not open";
  }
  host_sdk::SetPageViewFactory({});
}

}  // namespace
