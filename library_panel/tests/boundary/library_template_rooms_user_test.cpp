// The template rooms of the loaded plug-in as a user meets them: the cells
// the list paints in both views, Delete on a template whose script lies in
// a sub-folder, a template that arrived before the room first loaded, and
// the community facts in a template's tool tip.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library_panel/tests/boundary/library_room_pixels.h"
#include "library_panel/command_ids.h"
#include "host_sdk/core/background_work.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "test_support/net/loopback_peer.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/listview.h"
#include "test_support/plugin/template_rooms_fixture.h"
#include "test_support/host/recording_launcher.h"
#include "rooms/templates/pip_object_room.h"
#include "library_frame/lib_tool_tip.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/text_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

class TemplateRoomsUserTest : public TemplateRoomsFixture {
 protected:
  // A custom template package in the user's template folder.
  fs::path WriteCustomObject(const std::string& name, const std::string& script) {
    const fs::path folder = folders_.path() / "Documents" / ToPath(DEFAULT_CUSTOM_PINP_TEMPLATE) / name;
    fs::create_directories((folder / script).parent_path());
    std::ofstream(folder / "objectTemplate.xml")
        << "<TEMPLATE_MGR><TEMPLATE_LIST><TEMPLATE FILENAME=\"Object.png\" SCRIPTNAME=\"" << script
        << "\" ASPECTRATIO=\"16:9\" TYPE=\"custom\" ALIAS=\"" << name
        << "\" CATEGORY=\"Frames\"/></TEMPLATE_LIST></TEMPLATE_MGR>";
    for (const fs::path& file : {fs::path("Object.png"), fs::path(script), fs::path("Thumb.jpg")})
      std::ofstream(folder / file) << "x";
    return folder;
  }


  // The folders the folder manager lists.
  std::vector<std::wstring> FolderManagerNames() const {
    std::vector<std::wstring> names;
    CWnd* manager = library_->GetDlgItem(static_cast<int>(kFolderMgrId));
    auto* list = manager ? dynamic_cast<CListCtrl*>(manager->GetDlgItem(static_cast<int>(kFolderListId))) : nullptr;
    if (!list) return names;
    for (int i = 0; i < list->GetItemCount(); ++i) names.emplace_back(list->GetItemText(i, 0).GetString());
    return names;
  }
  std::vector<std::wstring> FolderComboEntries() const {
    std::vector<std::wstring> entries;
    auto* combo = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
    if (!combo) return entries;
    for (int i = 0; i < combo->GetCount(); ++i) entries.emplace_back(combo->GetLBText(i).GetString());
    return entries;
  }
  // Runs the GUI thread until the room's loader has come back, the room unshown.
  void WaitForLoader(UINT roomId) {
    const void* owner = dynamic_cast<const void*>(library_->GetDlgItem(static_cast<int>(roomId)));
    ASSERT_NE(owner, nullptr);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (host_sdk::BackgroundWork::Shared().Busy(owner)) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the loader never came back";
      std::this_thread::yield();
      host_.Advance(50);
    }
  }
};

// A template room whose templates were read before the user first opens it:
// its first showing lists the folders of its own categories, in the folder
// manager and the folder combo, as every later showing does (never the
// version folders in their place).
TEST_F(TemplateRoomsUserTest, TheFirstShowingListsTheRoomsOwnCategoryFolders) {
  struct RoomCase {
    const char* name;
    UINT id;
    UINT button;
    const wchar_t* category;  // one of the shipped templates' categories
  } cases[] = {{"picture-in-picture", CPiPObjectRoom::kRoomId, panel_cmd::kRoomButtonPiPObjects, L"Frames"},
               {"particles", CParticleRoom::kRoomId, panel_cmd::kRoomButtonParticles, L"Weather"}};
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  for (const RoomCase& c : cases) WaitForLoader(c.id);
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.button);
    host_.Pump();
    const std::vector<std::wstring> firstFolders = FolderManagerNames();
    const std::vector<std::wstring> firstEntries = FolderComboEntries();
    EXPECT_NE(std::find(firstEntries.begin(), firstEntries.end(), c.category), firstEntries.end());

    Click(panel_cmd::kRoomButtonMedia);
    Click(c.button);
    host_.Pump();
    EXPECT_EQ(firstFolders, FolderManagerNames());
    EXPECT_EQ(firstEntries, FolderComboEntries());
  }
}

// Each template room paints its first cell: a picture (many colours) and a
// caption in icon view, the name in the Details view's row.
TEST_F(TemplateRoomsUserTest, TemplateRoomsPaintThePictureAndNameOfTheirItemsInBothViews) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->SetTitleTemplate(&titles_);
  library_->StartBackgroundLoading();
  struct RoomCase {
    const char* name;
    int room;
    UINT id;
  };
  const RoomCase cases[] = {{"titles", kRoomTitles, CTextRoom::kRoomId},
                            {"picture-in-picture", kRoomPiPObjects, CPiPObjectRoom::kRoomId},
                            {"particles", kRoomParticles, CParticleRoom::kRoomId}};
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAndLoad(c.room);
    auto* list = dynamic_cast<CListCtrl*>(ListOf(c.id));
    ASSERT_NE(list, nullptr);

    library_->SetViewMode(0, kRoomCurrent);
    CRect cell;
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_BOUNDS));
    QImage icons = PaintedWindow(*list);
    EXPECT_GT(ColoursIn(icons, cell), 12) << "no picture in the first cell";
    CRect caption(cell.left, cell.bottom - 24, cell.right, cell.bottom);
    EXPECT_GT(LightPixelsIn(icons, caption), 10) << "no caption under the first cell";

    library_->SetViewMode(1, kRoomCurrent);
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_BOUNDS));
    QImage rows = PaintedWindow(*list);
    EXPECT_GT(LightPixelsIn(rows, cell), 10) << "a blank Details row";
    library_->SetViewMode(0, kRoomCurrent);
  }
}

// Delete on a custom template, whose script lies in a sub-folder, deletes the
// whole template folder, so the template does not come back next time.
TEST_F(TemplateRoomsUserTest, DeleteKeyRemovesATemplateWithItsScriptInASubFolderFromDisk) {
  const fs::path folder = WriteCustomObject("Nested", "scripts/Script.xml");
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomPiPObjects);
  library_->SwitchRoomAndCategory(kRoomPiPObjects, 1);  // the custom templates
  host_.Pump();
  int at = -1;
  for (int i = 0; i < library_->GetItemCount(TRUE, kRoomPiPObjects); ++i) {
    ENTITY* entity = nullptr;
    if (library_->GetEntity(i, &entity, kRoomPiPObjects, TRUE) && entity && CString(entity->m_szName) == L"Nested")
      at = i;
  }
  ASSERT_GE(at, 0);
  library_->SelectRange(at, at, FALSE, kRoomPiPObjects, FALSE);
  CWnd* list = ListOf(CPiPObjectRoom::kRoomId);
  ASSERT_NE(list, nullptr);
  list->SetFocus();
  presenter.ExpectMessageBox(IDYES);
  list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  host_.Pump();
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_FALSE(fs::exists(folder)) << "the template folder stayed on disk";
  for (int i = 0; i < library_->GetItemCount(FALSE, kRoomPiPObjects); ++i) {
    ENTITY* entity = nullptr;
    ASSERT_TRUE(library_->GetEntity(i, &entity, kRoomPiPObjects, FALSE));
    EXPECT_NE(CString(entity->m_szName), CString(L"Nested"));
  }
}

// A template the host hands over before the room has loaded keeps its
// category in the room's category list once the load is taken in.
TEST_F(TemplateRoomsUserTest, ATemplateAddedBeforeTheFirstLoadKeepsItsCategory) {
  const fs::path folder = WriteCustomObject("Early", "Script.xml");
  // Moved out of the user's folder, so only the host's hand-over brings it.
  const fs::path elsewhere = folders_.path() / "Downloads" / "Early";
  fs::create_directories(elsewhere.parent_path());
  fs::rename(folder, elsewhere);
  std::ofstream(elsewhere / "objectTemplate.xml")
      << "<TEMPLATE_MGR><TEMPLATE_LIST><TEMPLATE FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\" "
         "ASPECTRATIO=\"16:9\" TYPE=\"downloaded\" ALIAS=\"Early\" CATEGORY=\"Ribbons\"/></TEMPLATE_LIST>"
         "</TEMPLATE_MGR>";
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->SelectTemplateByKey(kRoomPiPObjects, CString(elsewhere.wstring().c_str()) + L"/");
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomPiPObjects);
  std::vector<std::wstring> categories;
  wchar_t name[128] = {};
  for (int key = 0; key < 40; ++key) {
    int id = 0;
    if (library_->GetItemInfo(key, &id, name, 128, kRoomPiPObjects)) categories.emplace_back(name);
  }
  EXPECT_NE(std::find(categories.begin(), categories.end(), L"Ribbons"), categories.end());
}

// The community service on 127.0.0.1 as the plug-in finds it through the
// host's settings, answering every template key with the same facts.
class TemplateTipTest : public TemplateRoomsUserTest {
 protected:
  void SetUp() override {
    TemplateRoomsUserTest::SetUp();
    host_sdk::UseSettingsFolder(settings_.path());
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"Scheme") = CString(L"http");
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = CString(Utf8ToWide(peer_.HostPort()));
    PVLoginData::SetToken(L"tok-41");
    PVLoginData::SetLoggedIn(TRUE);
    host_sdk::SetNetworkProbe([] { return true; });
    SetLauncher(&launcher_);
    peer_.Route("GET", "/servlet/GetEffectByGUIDForQNV",
                host_sdk::test::PeerReply{200,
                                          "<PIP><pipURL>" + peer_.Url("/pip/ribbon") +
                                              "</pipURL><statistics><downloadcount>4711</downloadcount>"
                                              "<ratingscore>3.0</ratingscore></statistics></PIP>",
                                          "text/xml"});
  }
  void TearDown() override {
    // The panel (and its fetcher's jobs) goes before the service does.
    TemplateRoomsUserTest::TearDown();
    SetLauncher(nullptr);
    host_sdk::SetNetworkProbe({});
    PVLoginData::SetLoggedIn(FALSE);
    PVLoginData::SetToken(CString());
    host_sdk::SetSettingsStore(nullptr);
  }

  // The shown tip: the visible window the panel owns.
  CWnd* ShownTip() const {
    CWnd* tip = library_->GetWindow(GW_ENABLEDPOPUP);
    return tip && tip->GetDlgItem(static_cast<int>(CLibToolTipWnd::kDownloadsId)) ? tip : nullptr;
  }
  static CString TextOf(CWnd* tip, UINT id) {
    CString text;
    if (CWnd* control = tip->GetDlgItem(static_cast<int>(id))) control->GetWindowText(text);
    return text;
  }

  qv::test::TempFolder settings_;
  test_host::RecordingLauncher launcher_;
  host_sdk::test::LoopbackPeer peer_;
};

// The pointer rests on a picture-in-picture template: its tip shows the
// download count and rating the community service has for it, and the tip's
// Open button opens the template's page.
TEST_F(TemplateTipTest, HoveredTemplateTipShowsTheCommunityFactsAndOpensItsPage) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomPiPObjects);
  auto* list = dynamic_cast<CListCtrl*>(ListOf(CPiPObjectRoom::kRoomId));
  ASSERT_NE(list, nullptr);
  CRect cell;
  ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_ICON));
  list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
  ASSERT_EQ(list->GetHotItem(), 0);
  host_.Advance(kHoverTimerMs);
  ASSERT_NE(ShownTip(), nullptr) << "no tip beside the hovered template";

  // The facts come from the service in the background; the tip takes them in.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (TextOf(ShownTip(), CLibToolTipWnd::kDownloadsId) != L"4711") {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp)
        << "the tip never got the community facts; requests seen: " << peer_.Requests().size();
    std::this_thread::yield();
    host_.Advance(10);
    ASSERT_NE(ShownTip(), nullptr) << "the tip went away";
  }
  CWnd* tip = ShownTip();
  const std::vector<host_sdk::test::ReceivedRequest> asked = peer_.Requests();
  ASSERT_FALSE(asked.empty());
  EXPECT_FALSE(asked.front().Param("guid").empty());

  // Rated 3 of 5: three stars alike, the last two another picture.
  HBITMAP stars[5] = {};
  for (int i = 0; i < 5; ++i) {
    auto* star = dynamic_cast<CGStatic*>(tip->GetDlgItem(static_cast<int>(CLibToolTipWnd::kFirstStarId) + i));
    ASSERT_NE(star, nullptr) << i;
    EXPECT_TRUE(star->IsWindowVisible()) << "star " << i + 1 << " hidden";
    stars[i] = star->GetBkImage();
  }
  EXPECT_EQ(stars[0], stars[2]);
  EXPECT_EQ(stars[3], stars[4]);
  EXPECT_NE(stars[2], stars[3]);

  auto* open = dynamic_cast<CGButton*>(tip->GetDlgItem(static_cast<int>(CLibToolTipWnd::kOpenId)));
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->IsWindowEnabled());
  CRect button;
  open->GetClientRect(&button);
  const LPARAM at = MAKELPARAM(static_cast<WORD>(button.Width() / 2), static_cast<WORD>(button.Height() / 2));
  open->SendMessage(WM_LBUTTONDOWN, 0, at);
  open->SendMessage(WM_LBUTTONUP, 0, at);
  ASSERT_EQ(launcher_.launched.size(), 1u);
  EXPECT_EQ(launcher_.launched.front().back(), peer_.Url("/pip/ribbon"));
  list->SendMessage(WM_MOUSELEAVE, 0, 0);
}

}  // namespace
}  // namespace library_test
