// The media room's toolbar around the backgrounds folder, through the real
// libLibrary.so: the folder hides what does not apply to pictures to place,
// and every way back to all items brings it back at once.

#include <functional>
#include <vector>

#include "library_panel/command_ids.h"
#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/ui/controls_combo.h"
#include "rooms/media/media_room_item.h"
#include "library_frame/folder_manager.h"

namespace library_test {
namespace {

class MediaBackgroundsToolbarTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A program folder without background pictures keeps the first opening quick.
    SetModulePath(CString(program_.path().wstring().c_str()) + L"/");
    ASSERT_NE(CreateInitialized(), nullptr);
    // A folder of the user's own, as the host's records bring it.
    auto* folder = new MEDIA_ROOM_ITEM();
    folder->nKind = MEDIA_ROOM_ITEM::kFolder;
    folder->bImport = 1;
    WriteRecordText(folder->szName, L"Trips");
    std::vector<MEDIA_ROOM_ITEM*> records{folder};
    ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
    delete folder;
    library_->ShowRoom(kRoomMedia);
  }
  void TearDown() override {
    PanelTest::TearDown();
    SetModulePath(CString());
  }

  void ChooseFolderEntry(int entry) {
    auto* combo = dynamic_cast<CGComboBox*>(library_->GetDlgItem(static_cast<int>(panel_cmd::kFolderCombo)));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(entry);
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    host_.Pump();
  }

  // A button of the folder manager, as the button reports the click.
  void ClickFolderManager(UINT id) {
    CWnd* manager = library_->GetDlgItem(static_cast<int>(kFolderMgrId));
    ASSERT_NE(manager, nullptr);
    CWnd* button = manager->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(button, nullptr) << id;
    manager->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    host_.Pump();
  }

  bool Shown(UINT id) const {
    CWnd* wnd = library_->GetDlgItem(static_cast<int>(id));
    return wnd && wnd->IsWindowVisible();
  }

  qv::test::TempFolder program_;
};

// What the media room's toolbar shows for its items and hides for the backgrounds.
const UINT kMediaTools[] = {panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu, panel_cmd::kDetectScenes,
                            panel_cmd::kRoomMenu, panel_cmd::kOnlineMenu};

TEST_F(MediaBackgroundsToolbarTest, LeavingTheBackgroundsForAllItemsShowsTheFilterAndButtonsAgain) {
  const struct {
    const char* name;
    std::function<void()> back;
  } roads[] = {
      {"folder combo", [this] { ChooseFolderEntry(0); }},
      {"folder manager", [this] { ClickFolderManager(kFolderRadio1Id); }},
      // The user's own folder, the first after the three fixed entries.
      {"own folder in the folder combo", [this] { ChooseFolderEntry(3); }},
  };
  auto* combo = dynamic_cast<CGComboBox*>(library_->GetDlgItem(static_cast<int>(panel_cmd::kFolderCombo)));
  ASSERT_NE(combo, nullptr);
  ASSERT_GT(combo->GetCount(), 3);
  ASSERT_EQ(combo->GetLBText(3), L"Trips");
  for (UINT id : kMediaTools) EXPECT_TRUE(Shown(id)) << id << " hidden at the start";
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ChooseFolderEntry(2);
    ASSERT_EQ(library_->GetCurrentRoom(), kRoomMedia);
    for (UINT id : kMediaTools) EXPECT_FALSE(Shown(id)) << id << " shown in the backgrounds";
    EXPECT_TRUE(Shown(panel_cmd::kFolderCombo));

    road.back();
    ASSERT_EQ(library_->GetCurrentRoom(), kRoomMedia);
    for (UINT id : kMediaTools) EXPECT_TRUE(Shown(id)) << id << " stayed hidden";
    EXPECT_TRUE(Shown(panel_cmd::kFolderCombo));
  }
}

}  // namespace
}  // namespace library_test
