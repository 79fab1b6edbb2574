// The host's contract with the panel: operations that address a missing room
// give their fixed neutral value and do nothing else, and release stops the
// panel's workers before its rooms go.

#include <functional>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/storage/title_template.h"

namespace library_test {
namespace {

struct NeutralCase {
  const char* name;
  std::function<std::intptr_t(CLibrary*, int room)> call;
  std::intptr_t neutral;
};

// Operations that take a room index, with the value they give without it.
const NeutralCase kRoomOperations[] = {
    {"GetItemCount", [](CLibrary* l, int r) { return l->GetItemCount(TRUE, r); }, 0},
    {"GetEntity",
     [](CLibrary* l, int r) {
       ENTITY* entity = nullptr;
       return std::intptr_t(l->GetEntity(0, &entity, r, TRUE)) + reinterpret_cast<std::intptr_t>(entity);
     },
     0},
    {"GetRandomEntity",
     [](CLibrary* l, int r) {
       ENTITY* entity = nullptr;
       int index = -7;
       return std::intptr_t(l->GetRandomEntity(&entity, &index, r)) + (index == -7 ? 0 : 1);
     },
     0},
    {"GetSelectedCount", [](CLibrary* l, int r) { return l->GetSelectedCount(r); }, 0},
    {"SelectRange", [](CLibrary* l, int r) { return l->SelectRange(0, 3, FALSE, r, TRUE); }, 0},
    {"GetNextSelected",
     [](CLibrary* l, int r) {
       ENTITY* entity = nullptr;
       return l->GetNextSelected(-1, &entity, r);
     },
     -1},
    {"SelectAll", [](CLibrary* l, int r) { return l->SelectAll(r); }, 0},
    {"DeleteSelected", [](CLibrary* l, int r) { return l->DeleteSelected(r, 0); }, 0},
    {"DeleteAllItems", [](CLibrary* l, int r) { return l->DeleteAllItems(r, 0); }, 0},
    {"ImportEntityIntoRoom", [](CLibrary* l, int r) { return l->ImportEntityIntoRoom(0, r, 0); }, 0},
    {"SortByColumn", [](CLibrary* l, int r) { return l->SortByColumn(1, TRUE, r); }, -1},
    {"GetSortColumn", [](CLibrary* l, int r) { return l->GetSortColumn(r); }, -1},
    {"IsSortAscending", [](CLibrary* l, int r) { return l->IsSortAscending(r); }, -1},
    {"IsModified", [](CLibrary* l, int r) { return l->IsModified(r); }, 0},
    {"FindColorBoardInList", [](CLibrary* l, int r) { return l->FindColorBoard(RGB(1, 2, 3), TRUE, r); }, -1},
    {"FindColorBoard", [](CLibrary* l, int r) { return l->FindColorBoard(RGB(1, 2, 3), FALSE, r); }, 0},
    {"FindEffectByIdInList", [](CLibrary* l, int r) { return l->FindEffectById(L"fx", TRUE, r); }, -1},
    {"FindEffectById", [](CLibrary* l, int r) { return l->FindEffectById(L"fx", FALSE, r); }, 0},
    {"FindTitlesInList", [](CLibrary* l, int r) { return l->FindTitles(L"t", TRUE, r); }, -1},
    {"FindTitles", [](CLibrary* l, int r) { return l->FindTitles(L"t", FALSE, r); }, 0},
    {"FindTransitionIndexInList", [](CLibrary* l, int r) { return l->FindTransitionIndex(L"tr", TRUE, r); },
     -1},
    {"FindTransitionIndex", [](CLibrary* l, int r) { return l->FindTransitionIndex(L"tr", FALSE, r); }, 0},
    {"SelectDspById",
     [](CLibrary* l, int r) {
       int width = 0, height = 0;
       return reinterpret_cast<std::intptr_t>(l->SelectDspById(L"fx", &width, &height, FALSE, FALSE, r));
     },
     0},
    {"FindDspEntityById",
     [](CLibrary* l, int r) {
       ENTITY* entity = nullptr;
       int position = -7;
       return std::intptr_t(l->FindDspEntityById(&entity, &position, CStringA("fx"), r));
     },
     0},
    {"RedrawRoom",
     [](CLibrary* l, int r) {
       l->RedrawRoom(r);
       return std::intptr_t(0);
     },
     0},
    {"RefreshRoom",
     [](CLibrary* l, int r) {
       l->RefreshRoom(r, TRUE);
       return std::intptr_t(0);
     },
     0},
    {"RenameItem",
     [](CLibrary* l, int r) {
       l->RenameItem(0, L"x", r);
       return std::intptr_t(0);
     },
     0},
};

// Operations of the current room or of one fixed room, without any room.
const NeutralCase kRoomlessOperations[] = {
    {"GetViewMode", [](CLibrary* l, int) { return l->GetViewMode(0); }, -1},
    {"SetViewMode", [](CLibrary* l, int) { return l->SetViewMode(1, 3); }, -1},
    {"SetViewModeMedia", [](CLibrary* l, int) { return l->SetViewMode(1, 0); }, -1},
    {"GetCategory", [](CLibrary* l, int) { return l->GetCategory(kRoomCurrent); }, -1},
    {"GetItemInfo",
     [](CLibrary* l, int) {
       wchar_t text[8] = {};
       int id = -7;
       return std::intptr_t(l->GetItemInfo(0, &id, text, 8, 0));
     },
     0},
    {"SetCategory", [](CLibrary* l, int) { return l->SetCategory(4, kRoomCurrent); }, -1},
    {"SetIconView", [](CLibrary* l, int) { return l->SetIconView(); }, 0},
    {"GetMediaClipCount", [](CLibrary* l, int) { return l->GetMediaClipCount(); }, -1},
    {"SetMediaMarkByPath", [](CLibrary* l, int) { return l->SetMediaMarkByPath(L"/v.mp4", 1); }, 0},
    {"SetMediaMarkByPathEx", [](CLibrary* l, int) { return l->SetMediaMarkByPathEx(L"/v.mp4", 16, 9); }, 0},
    {"RemoveMediaByPath", [](CLibrary* l, int) { return l->RemoveMediaByPath(L"/v.mp4", 0); }, 0},
    {"MediaRoomLookup", [](CLibrary* l, int) { return l->MediaRoomLookup(nullptr, 0); }, 0},
    {"FindMediaEntity",
     [](CLibrary* l, int) { return reinterpret_cast<std::intptr_t>(l->FindMediaEntity(L"/v.mp4", 0, 0)); },
     0},
    {"RemoveMissingMedia", [](CLibrary* l, int) { return l->RemoveMissingMedia(0); }, 0},
    {"GetRandomTransition",
     [](CLibrary* l, int) {
       ENTITY* entity = nullptr;
       int index = 0;
       return std::intptr_t(l->GetRandomTransition(&entity, &index));
     },
     0},
    {"FindTransitionById", [](CLibrary* l, int) { return l->FindTransitionById("tr"); }, 0},
    {"GetTransitionCount", [](CLibrary* l, int) { return l->GetTransitionCount(); }, 0},
    {"GetTransitionValue",
     [](CLibrary* l, int) {
       CStringArray* ids = nullptr;
       l->GetTransitionValue(&ids);
       return reinterpret_cast<std::intptr_t>(ids);
     },
     0},
    {"DrawHotItem", [](CLibrary* l, int) { return reinterpret_cast<std::intptr_t>(l->DrawHotItem(nullptr)); },
     0},
    {"GetRoomPosterSize",
     [](CLibrary* l, int) {
       SIZE size{5, 5};
       l->GetRoomPosterSize(&size);
       return std::intptr_t(size.cx + size.cy);
     },
     0},
};

TEST_F(PanelTest, OperationsOnMissingRoomsGiveTheirNeutralValue) {
  struct Scenario {
    const char* name;
    bool initialize;
    bool omitEffectRoom;
    int room;
  };
  const Scenario scenarios[] = {
      {"BeforeInitializeCurrentRoom", false, false, kRoomCurrent},
      {"BeforeInitializeMediaRoom", false, false, kRoomMedia},
      {"IndexNine", true, false, 9},
      {"IndexBelowMinusOne", true, false, -2},
      {"CommunityPageNeverShown", true, false, kRoomCommunityA},
      {"EffectRoomOmittedByTheHost", true, true, kRoomEffects},
  };
  for (const Scenario& scenario : scenarios) {
    host_.BasicSetting().record.bNoEffectRoom = scenario.omitEffectRoom;
    ASSERT_NE(scenario.initialize ? CreateInitialized() : Create(), nullptr) << scenario.name;
    host_.MainWindow().Clear();
    for (const NeutralCase& op : kRoomOperations)
      EXPECT_EQ(op.call(library_, scenario.room), op.neutral) << scenario.name << " " << op.name;
    // Nothing else happened: the host heard nothing, no room became current.
    EXPECT_TRUE(Codes().empty()) << scenario.name;
    Release();
  }
}

TEST_F(PanelTest, RoomlessOperationsBeforeInitializeGiveTheirNeutralValue) {
  ASSERT_NE(Create(), nullptr);
  for (const NeutralCase& op : kRoomlessOperations) EXPECT_EQ(op.call(library_, 0), op.neutral) << op.name;
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomNone);
  EXPECT_TRUE(Codes().empty());
  // With no room current, the room-default answer is the index minus 4.
  EXPECT_EQ(library_->RunRoomDefault(), kRoomNone - 4);
}

TEST_F(PanelTest, RoomDefaultAndViewAnswersOfExistingRooms) {
  ASSERT_NE(CreateInitialized(), nullptr);
  EXPECT_EQ(library_->RunRoomDefault(), -4);
  library_->ShowRoom(kRoomEffects);
  EXPECT_EQ(library_->RunRoomDefault(), 0);
  library_->ShowRoom(kRoomTitles);
  EXPECT_EQ(library_->RunRoomDefault(), -1);

  // Room 1 switches the colour board room and the media room together.
  library_->SetViewMode(0, kRoomColorBoards);
  library_->SetViewMode(1, kRoomColorBoards);
  library_->ShowRoom(kRoomColorBoards);
  EXPECT_EQ(library_->GetViewMode(0), 1);
  library_->ShowRoom(kRoomMedia);
  EXPECT_EQ(library_->GetViewMode(0), 1);
  // Any other index switches the current room.
  host_.MainWindow().Clear();
  library_->SetViewMode(0, kRoomPiPObjects);
  EXPECT_EQ(library_->GetViewMode(0), 0);
  // Already in icon view: no pre-action, result 0.
  EXPECT_EQ(library_->SetIconView(), 0);
  EXPECT_TRUE(Codes().empty());
}

// Release with the panel's background work started: every worker stops and
// is joined before the rooms it reaches are destroyed (the sanitizer build
// reports any use after free).
TEST_F(PanelTest, ReleaseStopsEveryWorkerBeforeTheRooms) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomPiPObjects);
  library_->ShowRoom(kRoomCommunityA);
  // The result is the id of the timer that waits for the title template lists.
  EXPECT_EQ(library_->StartBackgroundLoading(), 3);
  library_->StartMediaThumbnails();
  const HWND panel = library_->m_hWnd;
  Release();
  EXPECT_FALSE(IsWindow(panel));
  // A new panel in the same process starts afresh.
  ASSERT_NE(CreateInitialized(), nullptr);
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomMedia);
}

// Idle, the panel keeps no timer running: the wait for the title list ends
// once the list is read, or at once when the host has none.
TEST_F(PanelTest, BackgroundLoadingLeavesNoTimerRunningOnceThereIsNothingToWaitFor) {
  for (const bool withTitles : {false, true}) {
    SCOPED_TRACE(withTitles ? "with a title list" : "without a title list");
    CTitleTemplate titles;
    ASSERT_NE(Create(), nullptr);
    if (withTitles) library_->SetTitleTemplate(&titles);
    ASSERT_EQ(library_->Initialize(), 1);
    library_->StartBackgroundLoading();
    // The loaders end on their own; each tick lets the panel look again.
    EXPECT_TRUE(host_.AdvanceUntil([&] { return !host_.Loop().NextDeadline(); }, 100)) << "a timer still polls";
    Release();
  }
}

}  // namespace
}  // namespace library_test
