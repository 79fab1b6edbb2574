// The panel's layout as the host sees it through the real libLibrary.so: the
// rooms, the folder manager and the button bar at several panel sizes, the
// host's move, the per-room command buttons and the folder manager beside
// the room.

#include <string>

#include "host_sdk/storage/archive.h"
#include "host_sdk/ui/controls_button.h"
#include "library_frame/folder_manager.h"
#include "library_panel/command_ids.h"
#include "test_support/plugin/library_panel_fixture.h"
#include "online/community/pv_room.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/text_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"

namespace library_test {
namespace {

// Pairs the index a room has in the panel's room numbering, the number compared with ShowRoom
// arguments, with the id of its child window, the id GetDlgItem looks up.
struct RoomWindow {
  int index;
  UINT id;
};
// The seven rooms the panel creates with itself.
constexpr RoomWindow kRooms[] = {{0, CMediaRoom::kRoomId},      {1, CColorBoardRoom::kRoomId},
                                 {2, CEffectRoom::kRoomId},     {3, CTextRoom::kRoomId},
                                 {4, CTransitionRoom::kRoomId}, {5, CPiPObjectRoom::kRoomId},
                                 {8, CParticleRoom::kRoomId}};

// The rooms' area of the panel skin: left 50, top 36, to the far edges.
CRect RoomList(int width, int height) { return CRect(50, 36, width, height); }

// Builds on PanelTest, which owns library_ and the set-up helpers, and adds geometry and state
// queries on the panel's child windows.
class LayoutTest : public PanelTest {
 protected:
  // A window's rectangle in the panel's client coordinates.
  CRect InPanel(UINT id) const { return InPanel(library_->GetDlgItem(static_cast<int>(id))); }
  // GetWindowRect gives screen coordinates, so the rectangle is mapped into the panel's client
  // space; the expected CRects in these tests are all written in that space.
  CRect InPanel(CWnd* wnd) const {
    CRect rect;
    wnd->GetWindowRect(&rect);
    library_->ScreenToClient(&rect);
    return rect;
  }
  // A control that GetDlgItem cannot find counts as hidden, so a room's missing button fails an
  // expectation instead of crashing the test.
  bool Visible(UINT id) const {
    CWnd* wnd = library_->GetDlgItem(static_cast<int>(id));
    return wnd && wnd->IsWindowVisible();
  }
  // As with Visible, a missing control reads as disabled.
  bool Enabled(UINT id) const {
    CWnd* wnd = library_->GetDlgItem(static_cast<int>(id));
    return wnd && wnd->IsWindowEnabled();
  }
  // Moves the panel to the origin with the given size and repaints, so the panel lays out for that
  // size; the client size equals these numbers only as far as the panel has no frame.
  void Resize(int width, int height) { library_->MoveWindow(CRect(0, 0, width, height), TRUE); }
  CWnd* FolderManager() const { return library_->GetDlgItem(static_cast<int>(kFolderMgrId)); }
};

// One panel size, with the room button bar's expected state at that size.
struct SizeCase {
  const char* name;
  int width;
  int height;
  bool barScrolls;  // the ten room buttons do not all fit
};

// Runs the same layout checks once for each SizeCase below.
class PanelSizeTest : public LayoutTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PanelSizeTest, RoomsFolderManagerAndButtonBarFollowTheSize) {
  const SizeCase& c = GetParam();
  ASSERT_NE(CreateInitialized(), nullptr);
  Resize(c.width, c.height);

  // The media room starts without its folder manager: every room takes the whole area.
  for (const RoomWindow& room : kRooms) EXPECT_EQ(InPanel(room.id), RoomList(c.width, c.height)) << room.id;
  // The folder manager is measured even while hidden: its bottom follows the panel's height from
  // the first resize.
  EXPECT_EQ(InPanel(FolderManager()).bottom, c.height);

  // The two scroll buttons appear together, and only when the bar overflows.
  EXPECT_EQ(Visible(panel_cmd::kBarBack), c.barScrolls);
  EXPECT_EQ(Visible(panel_cmd::kBarForward), c.barScrolls);
  if (c.barScrolls) {
    // The bar starts at its first position, so only forward can move.
    EXPECT_FALSE(Enabled(panel_cmd::kBarBack));
    EXPECT_TRUE(Enabled(panel_cmd::kBarForward));
    // The lowest room button left for the scroll buttons.
    EXPECT_FALSE(Visible(panel_cmd::kHostRoomButton4));
  } else {
    EXPECT_TRUE(Visible(panel_cmd::kHostRoomButton4));
  }

  // With the folder manager open, the rooms start at its right edge.
  library_->ShowRoom(kRoomTitles);
  ASSERT_TRUE(FolderManager()->IsWindowVisible());
  // A move to the same size is no new size: go through another one.
  Resize(c.width - 1, c.height - 1);
  Resize(c.width, c.height);
  // Measured after the second resize, so the manager's width is whatever the panel gave it at this
  // size.
  const CRect folders = InPanel(FolderManager());
  EXPECT_EQ(folders.bottom, c.height);
  CRect expected = RoomList(c.width, c.height);
  // For example, a manager whose right edge is x = 200 at 900 by 700 gives every room (200, 36,
  // 900, 700).
  expected.left = folders.right;
  for (const RoomWindow& room : kRooms) EXPECT_EQ(InPanel(room.id), expected) << room.id;
}

// Two sizes keep every room button in view and two make the bar scroll; the names become the test
// names through the lambda below.
INSTANTIATE_TEST_SUITE_P(Panel, PanelSizeTest,
                         testing::Values(SizeCase{"Large", 900, 700, false},
                                         SizeCase{"Skin", 760, 520, false}, SizeCase{"Short", 640, 300, true},
                                         SizeCase{"Tiny", 420, 150, true}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

// At 640 by 300 the bar scrolls, as the Short size case also shows.
TEST_F(LayoutTest, BarScrollButtonsMoveTheRoomButtonsThroughTheSlots) {
  ASSERT_NE(CreateInitialized(), nullptr);
  Resize(640, 300);
  const CRect firstSlot = InPanel(panel_cmd::kRoomButtonMedia);
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kBarForward, BN_CLICKED), 0);
  // One forward step moves the effects button into the slot the media button held, so the bar
  // advances one button per click.
  EXPECT_EQ(InPanel(panel_cmd::kRoomButtonEffects), firstSlot);
  EXPECT_FALSE(Visible(panel_cmd::kRoomButtonMedia));
  EXPECT_TRUE(Enabled(panel_cmd::kBarBack));
  // Back returns to the first position and disables itself again.
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kBarBack, BN_CLICKED), 0);
  EXPECT_EQ(InPanel(panel_cmd::kRoomButtonMedia), firstSlot);
  EXPECT_FALSE(Enabled(panel_cmd::kBarBack));
  // Once the panel is big enough for every button, the scroll buttons go away.
  Resize(900, 700);
  EXPECT_FALSE(Visible(panel_cmd::kBarBack));
  EXPECT_FALSE(Visible(panel_cmd::kBarForward));
}

TEST_F(LayoutTest, MoveLibraryPutsTheSevenRoomsAtTheMediaRoomsCorner) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomCommunityB);
  // The community page window exists only after its room has been shown once.
  CWnd* community = library_->GetDlgItem(CPVRoom::kListId);
  ASSERT_NE(community, nullptr);
  library_->ShowRoom(kRoomMedia);
  // Scatter the rooms and the community page.
  int shift = 0;
  for (const RoomWindow& room : kRooms) {
    // The media room is left in place, and its rectangle is the reference corner.
    if (room.index == 0) continue;
    // Each room gets its own rectangle 7 pixels further right, from (10, 5, 100, 90) and then (17,
    // 5, 107, 90) onwards, so a room that MoveLibrary skipped would stand out.
    library_->GetDlgItem(static_cast<int>(room.id))->MoveWindow(CRect(10 + shift, 5, 100 + shift, 90), TRUE);
    shift += 7;
  }
  // The community page is not among the seven rooms and must keep this rectangle.
  community->MoveWindow(CRect(3, 4, 50, 60), TRUE);
  // Taken before MoveLibrary, so the expected corner is where the media room was.
  const CRect media = InPanel(CMediaRoom::kRoomId);

  // The panel keeps its size, so no relayout of a new size moves the pages.
  const CRect moved(0, 0, 800, 600);
  library_->MoveLibrary(&moved);
  const CRect tag = RoomList(800, 600);
  // With tag = (50, 36, 800, 600), the rooms become 800 - 200 = 600 wide and 600 - 36 = 564 tall,
  // placed at the media room's old top-left corner.
  const CRect expected(media.left, media.top, media.left + tag.right - 200, media.top + tag.Height());
  for (const RoomWindow& room : kRooms) EXPECT_EQ(InPanel(room.id), expected) << room.id;
  // MoveLibrary leaves the community page where the test put it.
  EXPECT_EQ(InPanel(community), CRect(3, 4, 50, 60));
}

// GetMinMaxSafeRect fills its first rectangle from the view and clears its second.
TEST_F(LayoutTest, SafeRectangleIsTheFirstViewsAndNeverChanges) {
  ASSERT_NE(CreateInitialized(), nullptr);
  CRect view;
  library_->GetViewRect(&view);
  CRect first;
  // Filled with nonzero values so that the check below proves the call empties it.
  CRect second(1, 2, 3, 4);
  library_->GetMinMaxSafeRect(&first, &second);
  // The first rectangle starts at the view's top-left corner and is 385 wide and 130 high.
  EXPECT_EQ(first, CRect(view.left, view.top, view.left + 385, view.top + 130));
  EXPECT_EQ(second, CRect());

  // A larger move of the panel that must leave the safe rectangle as it was.
  const CRect grown(20, 30, 1000, 900);
  library_->MoveLibrary(&grown);
  CRect again;
  CRect zero(9, 9, 9, 9);
  // Again the second rectangle arrives nonzero and must come back empty.
  library_->GetMinMaxSafeRect(&again, &zero);
  EXPECT_EQ(again, first);
  EXPECT_EQ(zero, CRect());
}

// The command buttons of the toolbar a room shows.
struct BarCase {
  const char* name;
  int room;
  // shown and hidden list command ids; a control absent from both is not checked in that room.
  std::vector<UINT> shown;
  std::vector<UINT> hidden;
};

class ButtonBarTest : public LayoutTest, public testing::WithParamInterface<BarCase> {};

// Each case shows one room by index and checks only the listed controls.
TEST_P(ButtonBarTest, RoomShowsItsButtons) {
  const BarCase& c = GetParam();
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(c.room);
  for (UINT id : c.shown) EXPECT_TRUE(Visible(id)) << id;
  for (UINT id : c.hidden) EXPECT_FALSE(Visible(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Panel, ButtonBarTest,
    testing::Values(BarCase{"Media",
                            0,
                            {panel_cmd::kSortViewMenu, panel_cmd::kFolderCombo, panel_cmd::kFilterCombo,
                             panel_cmd::kMediaAddMenu, panel_cmd::kRoomMenu, panel_cmd::kDetectScenes,
                             panel_cmd::kOnlineMenu},
                            {panel_cmd::kOpenCommunityRoom, panel_cmd::kTemplateUpload,
                             panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo, panel_cmd::kPiPAction,
                             panel_cmd::kTitleCtrl, panel_cmd::kBackButton}},
                    BarCase{"Effects",
                            2,
                            {panel_cmd::kSortViewMenu, panel_cmd::kFolderCombo},
                            {panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu, panel_cmd::kRoomMenu,
                             panel_cmd::kDetectScenes, panel_cmd::kOnlineMenu, panel_cmd::kOpenCommunityRoom,
                             panel_cmd::kMoreTemplates, panel_cmd::kBackButton}},
                    BarCase{"Titles",
                            3,
                            {panel_cmd::kSortViewMenu, panel_cmd::kFolderCombo, panel_cmd::kOpenCommunityRoom,
                             panel_cmd::kTemplateUpload, panel_cmd::kRoomMenu, panel_cmd::kMoreTemplates,
                             panel_cmd::kTemplateMoreInfo},
                            {panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu, panel_cmd::kDetectScenes,
                             panel_cmd::kOnlineMenu, panel_cmd::kPiPAction}},
                    BarCase{"PiPObjects",
                            5,
                            {panel_cmd::kOpenCommunityRoom, panel_cmd::kTemplateUpload, panel_cmd::kRoomMenu,
                             panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo, panel_cmd::kPiPAction},
                            {panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu, panel_cmd::kDetectScenes,
                             panel_cmd::kOnlineMenu}},
                    BarCase{"Particles",
                            8,
                            {panel_cmd::kOpenCommunityRoom, panel_cmd::kTemplateUpload, panel_cmd::kRoomMenu,
                             panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo},
                            {panel_cmd::kPiPAction, panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu,
                             panel_cmd::kDetectScenes}},
                    BarCase{"CommunityTitles",
                            7,
                            {panel_cmd::kTitleCtrl, panel_cmd::kBackButton},
                            {panel_cmd::kFolderCombo, panel_cmd::kSortViewMenu, panel_cmd::kFilterCombo,
                             panel_cmd::kOpenCommunityRoom, panel_cmd::kMoreTemplates}}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// The toolbar at a panel width, in a room reached by its room button.
struct ToolbarCase {
  // roomButton is the command id clicked to reach the room, and width is the panel width at a
  // height of 600.
  const char* name;
  UINT roomButton;
  int width;
};

// The toolbar's command buttons in the skin's order, from the right edge.
constexpr UINT kToolbarButtons[] = {
    panel_cmd::kSortViewMenu,   panel_cmd::kMediaAddMenu,  panel_cmd::kDetectScenes,
    panel_cmd::kRoomMenu,       panel_cmd::kOnlineMenu,    panel_cmd::kOpenCommunityRoom,
    panel_cmd::kTemplateUpload, panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo,
    panel_cmd::kPiPAction,      panel_cmd::kBackButton};
// Left-aligned combos, laid out apart from the buttons packed from the right.
constexpr UINT kToolbarCombos[] = {panel_cmd::kFilterCombo, panel_cmd::kFolderCombo};
// The width at which the combos keep their skin positions exactly.
constexpr int kDefaultWidth = 800;
// The skin's toolbar: buttons 28 wide every 32 from R-34, combos 150 wide at 8 and 164.
CRect SkinSlot(int width, int slot) { return CRect(width - 34 - 32 * slot, 6, width - 6 - 32 * slot, 30); }

class ToolbarTest : public LayoutTest, public testing::WithParamInterface<ToolbarCase> {};

// Hidden buttons give up their slots, so the shown ones stay contiguous from the right edge.
TEST_P(ToolbarTest, ShownButtonsPackFromTheRightAndNeverCoverTheCombos) {
  const ToolbarCase& c = GetParam();
  ASSERT_NE(CreateInitialized(), nullptr);
  // The room switch before the resize and after it: both roads end alike.
  Click(c.roomButton);
  Resize(c.width, 600);
  // Leaving for the transition room and coming back lays the room's toolbar out again at the new
  // width; both the click before the resize and this one must give the same result.
  Click(panel_cmd::kRoomButtonTransitions);
  Click(c.roomButton);

  CRect client;
  // Slots are measured from the client's right edge, so the client width is used and not c.width.
  library_->GetClientRect(&client);
  std::vector<CRect> buttons;
  for (UINT id : kToolbarButtons) {
    if (!Visible(id)) continue;
    const CRect rect = InPanel(id);
    // Packed: the k-th shown button takes the k-th slot of the skin.
    EXPECT_EQ(rect, SkinSlot(client.Width(), static_cast<int>(buttons.size()))) << id;
    // Every shown button also stays inside the client area.
    EXPECT_TRUE(rect.left >= 0 && rect.right <= client.right) << id;
    buttons.push_back(rect);
  }
  // Each room here shows at least one toolbar button, so an empty list means the toolbar was not
  // laid out.
  ASSERT_FALSE(buttons.empty());

  int combosShown = 0;
  for (UINT id : kToolbarCombos) {
    if (!Visible(id)) continue;
    ++combosShown;
    const CRect combo = InPanel(id);
    // Combos narrow to make room for the buttons but stay between 60 and 150 wide.
    EXPECT_GE(combo.Width(), 60) << id;
    EXPECT_LE(combo.Width(), 150) << id;
    for (const CRect& button : buttons) {
      CRect overlap;
      // IntersectRect returns nonzero when the two rectangles overlap, so any overlap fails with
      // the button's left edge in the message.
      EXPECT_FALSE(overlap.IntersectRect(combo, button)) << id << " under a button at " << button.left;
    }
  }
  // Every room here lists folders; at the default width its combo keeps the skin's place.
  if (c.width == kDefaultWidth) {
    EXPECT_TRUE(Visible(panel_cmd::kFolderCombo));
    // The folder combo is 150 wide from x = 164, as in the skin.
    EXPECT_EQ(InPanel(panel_cmd::kFolderCombo), CRect(164, 6, 314, 30));
    if (Visible(panel_cmd::kFilterCombo)) {
      EXPECT_EQ(InPanel(panel_cmd::kFilterCombo), CRect(8, 6, 158, 30));
    }
  }
  // From 464 wide at least one combo must fit; at 400 the toolbar may hide both.
  EXPECT_GE(combosShown, c.width >= 464 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, ToolbarTest,
    testing::Values(ToolbarCase{"MediaDefault", panel_cmd::kRoomButtonMedia, kDefaultWidth},
                    ToolbarCase{"Media464", panel_cmd::kRoomButtonMedia, 464},
                    ToolbarCase{"Media400", panel_cmd::kRoomButtonMedia, 400},
                    ToolbarCase{"TitlesDefault", panel_cmd::kRoomButtonTitles, kDefaultWidth},
                    ToolbarCase{"Titles464", panel_cmd::kRoomButtonTitles, 464},
                    ToolbarCase{"Titles400", panel_cmd::kRoomButtonTitles, 400},
                    ToolbarCase{"PiPDefault", panel_cmd::kRoomButtonPiPObjects, kDefaultWidth},
                    ToolbarCase{"PiP464", panel_cmd::kRoomButtonPiPObjects, 464},
                    ToolbarCase{"PiP400", panel_cmd::kRoomButtonPiPObjects, 400}),
    [](const testing::TestParamInfo<ToolbarCase>& info) { return std::string(info.param.name); });

// Hiding the combo at a narrow width must not stick once the panel is wide again.
TEST_F(LayoutTest, ToolbarComboComesBackWhenThePanelWidensAgain) {
  ASSERT_NE(CreateInitialized(), nullptr);
  Click(panel_cmd::kRoomButtonPiPObjects);
  Resize(400, 600);
  EXPECT_FALSE(Visible(panel_cmd::kFolderCombo));
  Resize(kDefaultWidth, 600);
  EXPECT_TRUE(Visible(panel_cmd::kFolderCombo));
  // Back at the default width, the combo returns to its skin place and skin width.
  EXPECT_EQ(InPanel(panel_cmd::kFolderCombo), CRect(164, 6, 314, 30));
  // A room without the filter combo leaves it hidden at any width.
  EXPECT_FALSE(Visible(panel_cmd::kFilterCombo));
}

// At 300 wide, slot 0 is (266, 6, 294, 30), the rightmost slot.
TEST_F(LayoutTest, CommunityPageBackButtonTakesTheFirstSlotBesideItsTitle) {
  ASSERT_NE(CreateInitialized(), nullptr);
  Resize(300, 600);
  library_->ShowRoom(kRoomCommunityA);
  ASSERT_TRUE(Visible(panel_cmd::kBackButton));
  ASSERT_TRUE(Visible(panel_cmd::kTitleCtrl));
  EXPECT_EQ(InPanel(panel_cmd::kBackButton), SkinSlot(300, 0));
  CRect overlap;
  EXPECT_FALSE(overlap.IntersectRect(InPanel(panel_cmd::kTitleCtrl), InPanel(panel_cmd::kBackButton)));
  // The title starts at x = 8, where the filter combo starts in the skin.
  EXPECT_EQ(InPanel(panel_cmd::kTitleCtrl).left, 8);
}

TEST_F(LayoutTest, TemplateRoomsCarryTheirOwnTips) {
  ASSERT_NE(CreateInitialized(), nullptr);
  // Reads a button's tooltip through its CGButton type, copied into a wstring so that it can be
  // compared after the next room switch.
  auto tip = [this](UINT id) {
    return std::wstring(dynamic_cast<CGButton*>(library_->GetDlgItem(static_cast<int>(id)))->GetTooltip());
  };
  library_->ShowRoom(kRoomTitles);
  const std::wstring titleMenu = tip(panel_cmd::kMoreTemplates);
  const std::wstring titleCommunity = tip(panel_cmd::kOpenCommunityRoom);
  EXPECT_FALSE(titleMenu.empty());
  library_->ShowRoom(kRoomParticles);
  // Both template rooms use the same two command ids, but each sets its own tooltip on them.
  EXPECT_NE(tip(panel_cmd::kMoreTemplates), titleMenu);
  EXPECT_NE(tip(panel_cmd::kOpenCommunityRoom), titleCommunity);
  EXPECT_FALSE(tip(panel_cmd::kOpenCommunityRoom).empty());
}

// With TRUE, UpdateButtonBar hides every listed control whatever the current room is.
TEST_F(LayoutTest, AllFlagLeavesOnlySortAndFolderCombo) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->UpdateButtonBar(TRUE);
  EXPECT_TRUE(Visible(panel_cmd::kSortViewMenu));
  EXPECT_TRUE(Visible(panel_cmd::kFolderCombo));
  for (UINT id : {panel_cmd::kFilterCombo, panel_cmd::kMediaAddMenu, panel_cmd::kRoomMenu,
                  panel_cmd::kDetectScenes, panel_cmd::kOnlineMenu, panel_cmd::kOpenCommunityRoom,
                  panel_cmd::kTemplateUpload, panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo,
                  panel_cmd::kPiPAction, panel_cmd::kTitleCtrl})
    EXPECT_FALSE(Visible(id)) << id;
  // With FALSE, the bar follows the current room again; the panel starts in the media room, which
  // shows the filter combo.
  library_->UpdateButtonBar(FALSE);
  EXPECT_TRUE(Visible(panel_cmd::kFilterCombo));
}

// The title room opens with its folder manager shown, and the room sits to the right of the
// manager.
TEST_F(LayoutTest, FolderButtonTogglesTheFolderManagerBesideTheRoom) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomTitles);
  CWnd* folders = FolderManager();
  ASSERT_TRUE(folders->IsWindowVisible());
  const CRect manager = InPanel(folders);
  EXPECT_EQ(InPanel(CTextRoom::kRoomId).left, manager.right);

  // The message's wparam names the room whose folder button was pressed, and each send flips that
  // room's choice.
  library_->SendMessage(WM_ROOM_FOLDER_BUTTON, CTextRoom::kRoomId, 0);
  EXPECT_FALSE(folders->IsWindowVisible());
  // With the manager hidden, the room takes over its left edge.
  EXPECT_EQ(InPanel(CTextRoom::kRoomId).left, manager.left);
  EXPECT_TRUE(Visible(CTextRoom::kRoomId));

  // The choice is the room's: it holds across a switch and back.
  library_->ShowRoom(kRoomTransitions);
  // The transition room has its own choice and still shows the manager.
  EXPECT_TRUE(folders->IsWindowVisible());
  library_->ShowRoom(kRoomTitles);
  EXPECT_FALSE(folders->IsWindowVisible());

  library_->SendMessage(WM_ROOM_FOLDER_BUTTON, CTextRoom::kRoomId, 0);
  EXPECT_TRUE(folders->IsWindowVisible());
  EXPECT_EQ(InPanel(CTextRoom::kRoomId).left, manager.right);

  // Command 11538 hides it without changing the room's choice.
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kHideFolderManager, 0), 0);
  // Hidden, and the room again starts at the manager's left edge.
  EXPECT_FALSE(folders->IsWindowVisible());
  EXPECT_EQ(InPanel(CTextRoom::kRoomId).left, manager.left);
  library_->ShowRoom(kRoomTransitions);
  library_->ShowRoom(kRoomTitles);
  // Returning to the title room restores the manager, because the room's choice was still shown.
  EXPECT_TRUE(folders->IsWindowVisible());
}

// The media room starts with the manager hidden; a choice made there carries over to the colour
// boards.
TEST_F(LayoutTest, MediaAndColourBoardsShareTheirFolderChoice) {
  ASSERT_NE(CreateInitialized(), nullptr);
  CWnd* folders = FolderManager();
  EXPECT_FALSE(folders->IsWindowVisible());
  library_->SendMessage(WM_ROOM_FOLDER_BUTTON, CMediaRoom::kRoomId, 0);
  EXPECT_TRUE(folders->IsWindowVisible());
  library_->ShowRoom(kRoomColorBoards);
  EXPECT_TRUE(folders->IsWindowVisible());
  // The colour board room lays out beside the manager just as the room that made the choice would.
  EXPECT_EQ(InPanel(CColorBoardRoom::kRoomId).left, InPanel(folders).right);
}

// Community page A checks no room button, and community page B checks the titles button.
TEST_F(LayoutTest, CurrentRoomButtonOfTheCommunityPages) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomCommunityA);
  // Every button is cleared first, so whatever is checked afterwards comes from
  // CheckCurrentRoomButton alone.
  library_->UncheckRoomButtons();
  library_->CheckCurrentRoomButton();
  for (UINT id :
       {panel_cmd::kRoomButtonMedia, panel_cmd::kRoomButtonEffects, panel_cmd::kRoomButtonTitles,
        panel_cmd::kRoomButtonTransitions, panel_cmd::kRoomButtonPiPObjects, panel_cmd::kRoomButtonParticles})
    EXPECT_EQ(CheckOf(id), BST_UNCHECKED) << id;
  library_->ShowRoom(kRoomCommunityB);
  library_->UncheckRoomButtons();
  library_->CheckCurrentRoomButton();
  EXPECT_EQ(CheckOf(panel_cmd::kRoomButtonTitles), BST_CHECKED);
}

TEST_F(LayoutTest, SceneAndTemplateButtonsFollowTheSelection) {
  ASSERT_NE(CreateInitialized(), nullptr);
  // Scene detection wants one video of the media room; a colour board is none.
  library_->ShowRoom(kRoomColorBoards);
  // The colour board state block: a DWORD count, then for each board a DWORD colour and an int64
  // value.
  CArchive out;
  out << static_cast<DWORD>(2);
  for (int i = 0; i < 2; ++i) {
    out << static_cast<DWORD>(RGB(10, 20, 30 + i));
    out << static_cast<std::int64_t>(90 + i);
  }
  CArchive in(out.Bytes());
  // The block is read into the colour board room as a saved state would be, giving it two boards.
  Room(CColorBoardRoom::kRoomId)->Serialize(in);
  // Selects the first board, with the last argument TRUE, as in the tests that expect events.
  library_->SelectRange(0, 0, FALSE, kRoomCurrent, TRUE);
  EXPECT_FALSE(Enabled(panel_cmd::kDetectScenes));
  library_->ShowRoom(kRoomMedia);
  // Switching back to the empty media room still leaves the button disabled.
  EXPECT_FALSE(Enabled(panel_cmd::kDetectScenes));

  // Template buttons: nothing selected in an empty template room.
  library_->ShowRoom(kRoomTitles);
  // Recomputes the commands' enabled state for the room that is now current.
  library_->UpdateCommands();
  // The title room has nothing selected, so neither selection button is enabled.
  EXPECT_FALSE(Enabled(panel_cmd::kTemplateMoreInfo));
  EXPECT_FALSE(Enabled(panel_cmd::kTemplateUpload));
}

}  // namespace
}  // namespace library_test
