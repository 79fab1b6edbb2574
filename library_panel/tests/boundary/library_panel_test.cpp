// The panel's set-up, room switches, host events and selection tracking,
// driven through the real libLibrary.so the way a host drives it.

#include <cstddef>
#include <functional>

#include "host_sdk/storage/archive.h"
#include "host_sdk/ui/controls_button.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "test_support/plugin/library_panel_fixture.h"
#include "online/community/pv_room.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/media/media_room.h"
#include "library_frame/folder_manager.h"
#include "rooms/effects/transition_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"

namespace library_test {
namespace {

const std::vector<UINT> kResetEvents = {panel_event::kRoomButtonsReset,  panel_event::kRoomButtonsReset2,
                                        panel_event::kRoomButtonsReset3, panel_event::kRoomButtonsReset4,
                                        panel_event::kRoomButtonsReset5, panel_event::kRoomButtonsReset6};

std::vector<UINT> Join(std::vector<UINT> a, const std::vector<UINT>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RoomWindow {
  int index;
  UINT id;
  const wchar_t* name;
};

constexpr RoomWindow kRoomWindows[] = {
    {0, CMediaRoom::kRoomId, L"MediaRoom"},           {1, CColorBoardRoom::kRoomId, L"ColorBoardRoom"},
    {2, CEffectRoom::kRoomId, L"EffectRoom"},         {3, CTextRoom::kRoomId, L"TextRoom"},
    {4, CTransitionRoom::kRoomId, L"TransitionRoom"}, {5, CPiPObjectRoom::kRoomId, L"PiPObjRoom"},
    {8, CParticleRoom::kRoomId, L"ParticleRoom"},
};

// Loads count colour boards into the colour board room through its state
// block, as the panel's state file would.
void LoadColourBoards(CVirtualRoom* room, int count) {
  CArchive out;
  out << static_cast<DWORD>(count);
  for (int i = 0; i < count; ++i) {
    out << static_cast<DWORD>(RGB(10 * i, 20, 30));
    out << static_cast<std::int64_t>(1000 + i);
  }
  CArchive in(out.Bytes());
  room->Serialize(in);
}

TEST_F(PanelTest, CreateInitializeReleaseMakesAndDestroysEveryRoom) {
  ASSERT_NE(Create(), nullptr);
  // Rooms exist only after Initialize; no room is current.
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomNone);
  for (const RoomWindow& room : kRoomWindows) EXPECT_EQ(library_->GetDlgItem(room.id), nullptr) << room.id;

  ASSERT_EQ(library_->Initialize(), 1);
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomMedia);
  // The first switch runs no selection check, so the host hears nothing.
  EXPECT_TRUE(Codes().empty());
  std::vector<HWND> windows;
  for (const RoomWindow& room : kRoomWindows) {
    CWnd* window = library_->GetDlgItem(room.id);
    ASSERT_NE(window, nullptr) << room.id;
    CString name;
    window->GetWindowText(name);
    EXPECT_EQ(name, CString(room.name)) << room.id;
    EXPECT_EQ(window->IsWindowVisible(), room.index == kRoomMedia) << room.id;
    windows.push_back(window->m_hWnd);
  }
  EXPECT_EQ(CheckOf(panel_cmd::kRoomButtonMedia), BST_CHECKED);
  EXPECT_NE(GetWndHelper()->GetRegisteredFlags(library_) & 0x04000000u, 0u);

  const HWND panel = library_->m_hWnd;
  Release();
  EXPECT_TRUE(Codes().empty());
  EXPECT_FALSE(IsWindow(panel));
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(PanelTest, WithoutTheEffectRoomItsButtonShowsNothing) {
  host_.BasicSetting().record.bNoEffectRoom = TRUE;
  host_.BasicSetting().record.bHideRoomButton3771 = TRUE;
  ASSERT_NE(CreateInitialized(), nullptr);
  EXPECT_EQ(library_->GetDlgItem(CEffectRoom::kRoomId), nullptr);
  EXPECT_FALSE(library_->GetDlgItem(panel_cmd::kHostRoomButton3)->IsWindowVisible());

  Click(panel_cmd::kRoomButtonEffects);
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomEffects);
  // Every room is hidden; the button stays checked from its own click.
  for (const RoomWindow& room : kRoomWindows) {
    if (CWnd* window = library_->GetDlgItem(room.id)) {
      EXPECT_FALSE(window->IsWindowVisible()) << room.id;
    }
  }
  EXPECT_EQ(CheckOf(panel_cmd::kRoomButtonEffects), BST_CHECKED);
  EXPECT_EQ(Codes(), Join(kResetEvents, {panel_event::kRoomChanged}));
}

struct ButtonCase {
  const char* name;
  int startRoom;
  UINT button;
  int room;      // current room afterwards
  UINT checked;  // the room button checked afterwards
  std::vector<UINT> events;
};

class RoomButtonTest : public PanelTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(RoomButtonTest, SwitchesAndTellsTheHost) {
  const ButtonCase& c = GetParam();
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(c.startRoom);
  host_.MainWindow().Clear();

  Click(c.button);
  EXPECT_EQ(library_->GetCurrentRoom(), c.room);
  EXPECT_EQ(Codes(), c.events);
  if (c.checked) {
    EXPECT_EQ(CheckOf(c.checked), BST_CHECKED);
  }
  // Event 2025 carries the room that is current when it is sent.
  for (const Event& event : Events()) {
    if (event.code == panel_event::kRoomChanged) {
      EXPECT_EQ(event.room, c.room);
    }
  }
  // Exactly the current room's window shows.
  for (const RoomWindow& room : kRoomWindows)
    EXPECT_EQ(Room(room.id)->IsWindowVisible(), room.index == c.room) << room.id;
}

INSTANTIATE_TEST_SUITE_P(
    Panel, RoomButtonTest,
    testing::Values(
        ButtonCase{"EffectButtonFromMedia", 0, panel_cmd::kRoomButtonEffects, 2,
                   panel_cmd::kRoomButtonEffects, Join(kResetEvents, {panel_event::kRoomChanged})},
        // A template room's first visit opens its saved first folder, a category,
        // and that reports the selection (2070).
        ButtonCase{"TitleButton", 0, panel_cmd::kRoomButtonTitles, 3, panel_cmd::kRoomButtonTitles,
                   Join({panel_event::kSelectionRefreshed}, Join(kResetEvents, {panel_event::kRoomChanged}))},
        // The transition room lists its two audio transitions even without an engine.
        // The room shows with its first transition selected.
        ButtonCase{"TransitionButton", 0, panel_cmd::kRoomButtonTransitions, 4,
                   panel_cmd::kRoomButtonTransitions,
                   Join({panel_event::kItemCountChanged, panel_event::kSelectionChanged},
                        Join(kResetEvents, {panel_event::kRoomChanged}))},
        ButtonCase{"PiPButton", 0, panel_cmd::kRoomButtonPiPObjects, 5, panel_cmd::kRoomButtonPiPObjects,
                   Join({panel_event::kSelectionRefreshed}, Join(kResetEvents, {panel_event::kRoomChanged}))},
        ButtonCase{"ParticleButton", 0, panel_cmd::kRoomButtonParticles, 8, panel_cmd::kRoomButtonParticles,
                   Join({panel_event::kSelectionRefreshed}, Join(kResetEvents, {panel_event::kRoomChanged}))},
        ButtonCase{"MediaButtonFromTitles", 3, panel_cmd::kRoomButtonMedia, 0, panel_cmd::kRoomButtonMedia,
                   Join(kResetEvents, {panel_event::kRoomChanged})},
        ButtonCase{"CurrentRoomsButtonDoesNothing",
                   0,
                   panel_cmd::kRoomButtonMedia,
                   0,
                   panel_cmd::kRoomButtonMedia,
                   {}},
        ButtonCase{"CurrentTitleButtonDoesNothing",
                   3,
                   panel_cmd::kRoomButtonTitles,
                   3,
                   panel_cmd::kRoomButtonTitles,
                   {}},
        // The media button tests for index 0, so from the colour boards it
        // shows the colour boards again, as the media room last said.
        // Shown again: the quiet deselection, then the first board selected anew.
        ButtonCase{"MediaButtonFromColourBoards", 1, panel_cmd::kRoomButtonMedia, 1,
                   panel_cmd::kRoomButtonMedia,
                   Join({panel_event::kSelectionChanged}, Join(kResetEvents, {panel_event::kRoomChanged}))},
        ButtonCase{"ExtraButton2017", 0, panel_cmd::kHostRoomButton1, 0, panel_cmd::kHostRoomButton1,
                   Join(kResetEvents, {panel_event::kHostRoom1, panel_event::kRoomChanged})},
        ButtonCase{"ExtraButton2019", 0, panel_cmd::kHostRoomButton2, 0, panel_cmd::kHostRoomButton2,
                   Join(kResetEvents, {panel_event::kHostRoom2, panel_event::kRoomChanged})},
        ButtonCase{"ExtraButton3771", 0, panel_cmd::kHostRoomButton3, 0, panel_cmd::kHostRoomButton3,
                   Join(Join({panel_event::kHostPageOpening}, kResetEvents),
                        {panel_event::kHostRoom3, panel_event::kHostPageShown, panel_event::kRoomChanged})},
        ButtonCase{"ExtraButton3766", 0, panel_cmd::kHostRoomButton4, 0, panel_cmd::kHostRoomButton4,
                   Join(Join({panel_event::kHostPageOpening}, kResetEvents),
                        {panel_event::kHostRoom4, panel_event::kHostPageShown, panel_event::kRoomChanged})},
        ButtonCase{"ExtraButton3802", 0, panel_cmd::kResetViewButton, 0, 0,
                   Join(kResetEvents, {panel_event::kResetView, panel_event::kRoomChanged})},
        // Back re-runs the checked template room's button: the room is current, so nothing.
        ButtonCase{"BackFromTitles", 3, panel_cmd::kBackButton, 3, panel_cmd::kRoomButtonTitles, {}},
        ButtonCase{"BackWithNoTemplateRoom", 0, panel_cmd::kBackButton, 0, panel_cmd::kRoomButtonMedia, {}}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(PanelTest, ShowRoomReturnsThePreviousRoom) {
  // Every room empty, the colour boards included: a state file of empty blocks.
  CArchive empty;
  empty << static_cast<DWORD>(0) << static_cast<DWORD>(0) << static_cast<DWORD>(0);
  std::error_code error;
  ASSERT_TRUE(empty.SaveToFile(appData_.path() / "library.cfg", error));
  ASSERT_NE(Create(), nullptr);
  // The first call, from Initialize, returns 10: checked through the next ones.
  ASSERT_EQ(library_->Initialize(), 1);
  struct Step {
    int room;
    int previous;
  };
  const Step steps[] = {{2, 0}, {6, 2}, {7, 6}, {12, 7}, {1, 12}, {0, 1}, {0, 0}, {8, 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(library_->ShowRoom(step.room), step.previous) << step.room;
    EXPECT_EQ(library_->GetCurrentRoom(), step.room);
  }
  // Showing the community pages made them; they go with the panel.
  EXPECT_NE(library_->GetDlgItem(CPVRoom::kListId), nullptr);
  // ShowRoom itself tells the host nothing but the selection check of the
  // first folder the particle room opens (its first category) on its first visit.
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kSelectionRefreshed});
}

TEST_F(PanelTest, SwitchingBetweenMediaAndColourBoardsTellsTheMediaRoom) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomColorBoards);
  Click(panel_cmd::kRoomButtonEffects);
  host_.MainWindow().Clear();
  // The media button shows what the media room was last: the colour boards.
  Click(panel_cmd::kRoomButtonMedia);
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
  EXPECT_TRUE(Room(CColorBoardRoom::kRoomId)->IsWindowVisible());
  EXPECT_FALSE(Room(CMediaRoom::kRoomId)->IsWindowVisible());
}

TEST_F(PanelTest, ResetViewSendsItsEventsWithThePanelDisabled) {
  ASSERT_NE(CreateInitialized(), nullptr);
  std::vector<BOOL> enabledDuring;
  host_.MainWindow().OnAnyNotify([&](const NMHDR&, LPARAM) {
    enabledDuring.push_back(library_->IsWindowEnabled());
    return LRESULT(0);
  });
  library_->ResetView();
  EXPECT_EQ(Codes(), Join(kResetEvents, {panel_event::kResetView}));
  for (BOOL enabled : enabledDuring) EXPECT_FALSE(enabled);
  EXPECT_TRUE(library_->IsWindowEnabled());
  // Every room button is unchecked.
  for (UINT id : {panel_cmd::kRoomButtonMedia, panel_cmd::kRoomButtonEffects, panel_cmd::kRoomButtonTitles,
                  panel_cmd::kRoomButtonTransitions, panel_cmd::kRoomButtonPiPObjects,
                  panel_cmd::kRoomButtonParticles, panel_cmd::kHostRoomButton1, panel_cmd::kHostRoomButton2,
                  panel_cmd::kHostRoomButton3, panel_cmd::kHostRoomButton4})
    EXPECT_EQ(CheckOf(id), BST_UNCHECKED) << id;
}

TEST_F(PanelTest, EventsReachTheHostReentrantly) {
  ASSERT_NE(CreateInitialized(), nullptr);
  // The host looks at the panel while it handles the first reset event,
  // before its own call has returned.
  int roomDuringEvent = -1;
  host_.MainWindow().OnNotifyCode(panel_event::kRoomButtonsReset, [&](const NMHDR&, LPARAM) {
    if (roomDuringEvent < 0) roomDuringEvent = library_->GetCurrentRoom();
    return LRESULT(0);
  });
  library_->SwitchRoomAndCategory(kRoomTitles, 5);
  EXPECT_EQ(roomDuringEvent, kRoomTitles);
  EXPECT_EQ(library_->GetCategory(kRoomCurrent), 5);
  // The title room's first visit opens its saved first folder, a category (2070).
  EXPECT_EQ(Codes(),
            Join(Join({panel_event::kSelectionRefreshed, panel_event::kCategoryChanged}, kResetEvents),
                 {panel_event::kRoomChanged}));

  // The same room and category with no host panel open changes nothing.
  host_.MainWindow().Clear();
  library_->SwitchRoomAndCategory(kRoomTitles, 5);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PanelTest, EventRecordHoldsItsFieldsInTheHostsOrder) {
  // The host reads the record by position: the header, then room, count,
  // text and the three values in the order nParam1, nParam0, nParam2.
  static_assert(offsetof(LibraryNotify, hdr) == 0);
  static_assert(offsetof(LibraryNotify, nRoom) >= sizeof(NMHDR));
  static_assert(offsetof(LibraryNotify, nSelCount) == offsetof(LibraryNotify, nRoom) + sizeof(int));
  static_assert(offsetof(LibraryNotify, strText) > offsetof(LibraryNotify, nSelCount));
  static_assert(offsetof(LibraryNotify, nParam1) > offsetof(LibraryNotify, strText));
  static_assert(offsetof(LibraryNotify, nParam0) == offsetof(LibraryNotify, nParam1) + sizeof(int));
  static_assert(offsetof(LibraryNotify, nParam2) == offsetof(LibraryNotify, nParam0) + sizeof(int));

  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomColorBoards);
  LoadColourBoards(Room(CColorBoardRoom::kRoomId), 3);
  library_->SelectRange(0, 1, FALSE, kRoomCurrent, FALSE);
  host_.MainWindow().Clear();
  Click(panel_cmd::kRoomButtonEffects);
  const std::vector<Event> events = Events();
  ASSERT_FALSE(events.empty());
  for (const Event& event : events) {
    EXPECT_EQ(event.from, library_->m_hWnd);
    EXPECT_EQ(event.id, CLibrary::kPanelId);
    EXPECT_FALSE(event.textIsNull);
    EXPECT_TRUE(event.text.empty());
    EXPECT_EQ(event.param1, -1);
    EXPECT_EQ(event.param0, 0);
    EXPECT_EQ(event.param2, 0);
  }
  // 2025 describes the panel after the switch: the new room, its selection.
  EXPECT_EQ(events.back().code, panel_event::kRoomChanged);
  EXPECT_EQ(events.back().room, kRoomEffects);
  EXPECT_EQ(events.back().selCount, 0);
}

TEST_F(PanelTest, WithoutAHostMainWindowNoEventIsSent) {
  ASSERT_NE(CreateInitialized(), nullptr);
  CWnd* mainWnd = host_.BasicSetting().mainWnd;
  host_.BasicSetting().mainWnd = nullptr;
  Click(panel_cmd::kRoomButtonTitles);
  library_->ResetView();
  host_.BasicSetting().mainWnd = mainWnd;
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomTitles);
}

// --- selection tracking ------------------------------------------------------

class SelectionTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomColorBoards);
    boards_ = Room(CColorBoardRoom::kRoomId);
    ASSERT_NE(boards_, nullptr);
    // The room came with its first board selected; the steps start from none.
    library_->SelectRange(-1, -1, FALSE, kRoomCurrent, TRUE);
    host_.MainWindow().Clear();
  }
  CVirtualRoom* boards_ = nullptr;
};

TEST_F(SelectionTest, ItemCountAndSelectionChangesGiveTheirEvents) {
  struct Step {
    const char* name;
    std::function<void(CLibrary*)> action;
    std::vector<UINT> events;
    int selCount;  // on the events sent
  };
  const Step steps[] = {
      {"NothingChanged", [](CLibrary* l) { l->UpdateCommands(); }, {}, 0},
      {"BoardsLoaded",
       [this](CLibrary*) { LoadColourBoards(boards_, 4); },
       {panel_event::kItemCountChanged},
       0},
      {"LoadedAgainSameCount", [this](CLibrary*) { LoadColourBoards(boards_, 4); }, {}, 0},
      {"TwoSelected",
       [](CLibrary* l) { l->SelectRange(0, 1, FALSE, kRoomCurrent, TRUE); },
       {panel_event::kSelectionChanged},
       2},
      {"SameTwoAgain", [](CLibrary* l) { l->SelectRange(0, 1, FALSE, kRoomCurrent, TRUE); }, {}, 2},
      // A quiet selection through the panel still takes the snapshot, so
      // the next check finds nothing new.
      {"QuietSelection", [](CLibrary* l) { l->SelectRange(2, 3, FALSE, kRoomCurrent, FALSE); }, {}, 2},
      {"CheckAfterQuietSelection", [](CLibrary* l) { l->UpdateCommands(); }, {}, 2},
      // A selection the room made on its own is found by the next check.
      {"RoomSelectsOnItsOwn", [this](CLibrary*) { boards_->SelectRange(0, 0, FALSE); }, {}, 1},
      {"CheckAfterRoomSelection",
       [](CLibrary* l) { l->UpdateCommands(); },
       {panel_event::kSelectionChanged},
       1},
      {"SelectAll", [](CLibrary* l) { l->SelectAll(kRoomCurrent); }, {panel_event::kSelectionChanged}, 4},
      {"DeleteSelected",
       [](CLibrary* l) { l->DeleteSelected(kRoomCurrent, 0); },
       {panel_event::kSelectionChanged, panel_event::kItemCountChanged},
       0},
      {"UnchangedTwice", [](CLibrary* l) { l->UpdateCommands(); }, {}, 0},
  };
  for (const Step& step : steps) {
    host_.MainWindow().Clear();
    step.action(library_);
    EXPECT_EQ(Codes(), step.events) << step.name;
    for (const Event& event : Events()) EXPECT_EQ(event.selCount, step.selCount) << step.name;
  }
}

TEST_F(SelectionTest, RoomSelectionMessageWithTheSameItemsDoesNothing) {
  LoadColourBoards(boards_, 3);
  library_->SelectRange(0, 1, FALSE, kRoomCurrent, TRUE);
  host_.MainWindow().Clear();
  // The room deselects everything and reselects the same items in the same order.
  boards_->SelectRange(-1, -1, FALSE);
  boards_->SelectRange(0, 1, FALSE);
  library_->SendMessage(WM_ROOM_SELECTION_CHANGED, CColorBoardRoom::kRoomId, 0);
  EXPECT_TRUE(Codes().empty());

  boards_->SelectRange(2, 2, FALSE);
  library_->SendMessage(WM_ROOM_SELECTION_CHANGED, CColorBoardRoom::kRoomId, 0);
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kSelectionChanged});
}

TEST_F(SelectionTest, RoomWithNotificationsOffChangesWithoutEvents) {
  LoadColourBoards(boards_, 3);
  host_.MainWindow().Clear();
  boards_->EnableNotify(FALSE);
  EXPECT_NE(library_->SelectRange(0, 2, FALSE, kRoomCurrent, TRUE), 0);
  EXPECT_NE(library_->SelectAll(kRoomCurrent), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(library_->GetSelectedCount(kRoomCurrent), 3);
  boards_->EnableNotify(TRUE);
  // Message 2082 reaches the panel even so, and runs the check.
  library_->SendMessage(WM_ROOM_ALWAYS_NOTIFY, CColorBoardRoom::kRoomId, 0);
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kSelectionChanged});
}

TEST_F(SelectionTest, RefreshFormOnlyForAFolderThatExists) {
  LoadColourBoards(boards_, 2);
  library_->SelectRange(0, 0, FALSE, kRoomCurrent, FALSE);
  host_.MainWindow().Clear();
  // No folder 0 in a room without folders: no refresh, no event.
  library_->SendMessage(panel_msg::kFolderClicked, kFolderMgrId, 0);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(SelectionTest, MediaPreActionsReachTheHostOnlyFromTheMediaRoom) {
  struct PreAction {
    int room;
    WPARAM action;
    bool heard;
  };
  const PreAction cases[] = {{0, 6, true},  {0, 9, true},  {0, 10, true}, {0, 11, true},
                             {0, 1, false}, {0, 5, false}, {1, 6, false}, {3, 10, false}};
  for (const PreAction& c : cases) {
    library_->ShowRoom(c.room);
    host_.MainWindow().Clear();
    library_->SendMessage(CLibrary_imp::kMsgPreAction, c.action, 1);  // the panel's pre-action message
    EXPECT_EQ(host_.MainWindow().CountNotify(panel_event::kPreAction), c.heard ? 1 : 0)
        << c.room << "/" << c.action;
  }
}

}  // namespace
}  // namespace library_test
