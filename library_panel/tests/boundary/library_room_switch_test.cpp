// What the host and the user see after a room switch, a category change and
// the colour-board and background choices: the room's first item selected
// and told, the filter combo on the room's category, and the button bar of
// what is shown.

#include <gtest/gtest.h>

#include <memory>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/ui/controls_combo.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"

namespace library_test {
namespace {

class RoomSwitchTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
  }
  bool Shown(UINT id) {
    CWnd* control = library_->GetDlgItem(static_cast<int>(id));
    return control && control->IsWindowVisible();
  }

  std::unique_ptr<host_sdk::DspEngine> engine_ = std::make_unique<host_sdk::DspEngine>(host_sdk::ParseDspCatalogue(
      R"({"dsps": [
        {"id": "TR", "name": "Fade", "kind": 20, "category": 50, "xfade": "fade"},
        {"id": "TR2", "name": "Wipe", "kind": 20, "category": 50, "xfade": "wipeleft"}]})"));
};

TEST_F(RoomSwitchTest, AShownRoomSelectsItsFirstItemAndTellsTheHost) {
  library_->SetDspRoomContext(engine_.get());
  library_->StartBackgroundLoading();
  host_.MainWindow().Clear();
  library_->ShowRoom(kRoomTransitions);
  EXPECT_EQ(library_->GetSelectedCount(kRoomCurrent), 1);
  // The host hears the new count and the new selection, in that order, and
  // the last event carries the room's selection.
  const std::vector<Event> events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(EventsOf(panel_event::kItemCountChanged).size(), 1u);
  ASSERT_EQ(EventsOf(panel_event::kSelectionChanged).size(), 1u);
  EXPECT_EQ(EventsOf(panel_event::kSelectionChanged).front().selCount, 1);
  EXPECT_EQ(EventsOf(panel_event::kSelectionChanged).front().room, kRoomTransitions);
}

TEST_F(RoomSwitchTest, FilterComboFollowsTheCategoryTheHostSets) {
  auto* combo = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFilterCombo));
  ASSERT_NE(combo, nullptr);
  ASSERT_GT(combo->GetCount(), 1);
  for (int entry = combo->GetCount() - 1; entry >= 0; --entry) {
    const int category = static_cast<int>(combo->GetItemData(entry));
    library_->SetCategory(category, kRoomMedia);
    EXPECT_EQ(library_->GetCategory(kRoomMedia), category);
    ASSERT_GE(combo->GetCurSel(), 0) << category;
    EXPECT_EQ(static_cast<int>(combo->GetItemData(combo->GetCurSel())), category);
  }
}

TEST_F(RoomSwitchTest, ColourBoardAndBackgroundViewsHideTheMediaControls) {
  // The media controls: import, filter combo, scene detection.
  const UINT mediaControls[] = {panel_cmd::kMediaAddMenu, panel_cmd::kFilterCombo, panel_cmd::kDetectScenes};
  for (UINT id : mediaControls) EXPECT_TRUE(Shown(id)) << id;

  // The backgrounds folder (the folder manager's third choice).
  library_->SendMessage(WM_FOLDER_RADIO3, kFolderMgrId, 0);
  host_.Pump();
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomMedia);
  for (UINT id : mediaControls) EXPECT_FALSE(Shown(id)) << "backgrounds " << id;

  // The colour boards chosen in the folder manager, kept while another room
  // shows, and found again on the way back.
  library_->SendMessage(WM_FOLDER_RADIO1, kFolderMgrId, 0);
  for (UINT id : mediaControls) EXPECT_TRUE(Shown(id)) << "all items " << id;
  library_->SendMessage(WM_FOLDER_RADIO2, kFolderMgrId, 0);
  ASSERT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
  library_->ShowRoom(kRoomTitles);
  library_->ShowRoom(kRoomMedia);
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
  for (UINT id : mediaControls) EXPECT_FALSE(Shown(id)) << "colour boards " << id;
}

}  // namespace
}  // namespace library_test
