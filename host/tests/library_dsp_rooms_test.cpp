// The effect and transition rooms as the host reaches them through the
// loaded plug-in: the host hands over its editing engine, the rooms load in
// the background, and the host finds, renders and picks DSPs by id.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "library_frame/library_entity.h"

namespace library_test {
namespace {

class LibraryDspRoomsTest : public PanelTest {
 protected:
  std::unique_ptr<host_sdk::DspEngine> engine_ = std::make_unique<host_sdk::DspEngine>(host_sdk::ParseDspCatalogue(
      R"({"dsps": [
        {"id": "FX", "name": "Negative", "kind": 10, "category": 0, "chain": "negate"},
        {"id": "TR", "name": "Fade", "kind": 20, "category": 50, "xfade": "fade"},
        {"id": "TR3D", "name": "Wipe", "kind": 20, "category": 58, "3d": true, "xfade": "wipeleft"}]})"));
};

TEST_F(LibraryDspRoomsTest, HostFindsRendersAndPicksDspsOnceTheBackgroundLoadingThreadEnded) {
  CLibrary* library = CreateInitialized();
  ASSERT_NE(library, nullptr);
  library->SetDspRoomContext(engine_.get());
  library->StartBackgroundLoading();
  // Showing a room waits for its loader.
  library->ShowRoom(kRoomTransitions);
  library->ShowRoom(kRoomEffects);

  ENTITY* entity = nullptr;
  int position = 5;
  ASSERT_TRUE(library->FindDspEntityById(&entity, &position, CStringA("TR"), kRoomTransitions));
  EXPECT_EQ(entity->GetType(), EDIT_OBJECT_TRANSITION);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(library->FindEffectById(L"FX", FALSE, kRoomEffects), 1);
  EXPECT_GE(library->FindTransitionIndex(L"TR3D", TRUE, kRoomTransitions), 0);
  EXPECT_EQ(library->FindTransitionIndex(L"FX", FALSE, kRoomTransitions), 0);

  int width = 0, height = 0;
  std::unique_ptr<BYTE[]> picture(library->SelectDspById(L"TR", &width, &height, FALSE, FALSE, kRoomTransitions));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 90);
  EXPECT_TRUE(std::filesystem::exists(appData_.path() / "DspThumbnails/Transitions/TR.png"));
  EXPECT_TRUE(std::filesystem::exists(appData_.path() / "DspThumbnails/Effects/FX.png"));

  // The random pick never gives an audio transition.
  EXPECT_FALSE(library->GetTransitionCount());
  for (int i = 0; i < 10; ++i) {
    ENTITY* picked = nullptr;
    int index = -1;
    ASSERT_TRUE(library->GetRandomTransition(&picked, &index));
    EXPECT_EQ(picked->GetType(), EDIT_OBJECT_TRANSITION);
  }

  // The transition room's custom list is the host's to read and extend.
  CStringArray* ids = nullptr;
  library->GetTransitionValue(&ids);
  ASSERT_NE(ids, nullptr);
  EXPECT_FALSE(library->FindTransitionById("TR"));
  ids->Add(L"TR");
  EXPECT_TRUE(library->FindTransitionById("TR"));
  Release();
}

// The list position of the DSP with that id in the room's shown list; -1 when absent.
int ListPositionOf(CLibrary* library, int room, const char* id) {
  for (int i = 0; i < library->GetItemCount(TRUE, room); ++i) {
    ENTITY* entity = nullptr;
    if (!library->GetEntity(i, &entity, room, TRUE) || !entity) continue;
    if (entity->m_nRoomKind != ROOM_KIND_EFFECT && entity->m_nRoomKind != ROOM_KIND_TRANSITION) continue;
    if (static_cast<DSPENTITY*>(entity)->m_strId == id) return i;
  }
  return -1;
}

TEST_F(LibraryDspRoomsTest, FavouriteCommandsFromTheRoomMenuAddAndRemoveTheSelectedDsp) {
  struct Case {
    const char* name;
    int room;
    UINT roomId;  // the room window and its list share this id
    UINT add;
    UINT remove;
    const char* id;
  };
  const Case cases[] = {
      {"effect room", kRoomEffects, 1453, 1842, 2474, "FX"},
      {"transition room", kRoomTransitions, 1454, 1846, 2477, "TR"},
  };
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  CLibrary* library = CreateInitialized();
  ASSERT_NE(library, nullptr);
  library->SetDspRoomContext(engine_.get());
  library->StartBackgroundLoading();
  CStringArray* transitionIds = nullptr;
  library->GetTransitionValue(&transitionIds);
  ASSERT_NE(transitionIds, nullptr);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library->ShowRoom(c.room);
    CWnd* room = library->GetDlgItem(static_cast<int>(c.roomId));
    ASSERT_NE(room, nullptr);
    CWnd* list = room->GetDlgItem(static_cast<int>(c.roomId));
    ASSERT_NE(list, nullptr);

    // Right-click the item, choose an entry; the menu shows what is allowed now.
    auto rightClick = [&](UINT choose) {
      const int at = ListPositionOf(library, c.room, c.id);
      EXPECT_GE(at, 0);
      library->SelectRange(at, at, FALSE, c.room, FALSE);
      presenter.Reset();
      presenter.ExpectMenu(choose);
      NMHDR header{};
      header.hwndFrom = list->m_hWnd;
      header.idFrom = c.roomId;
      header.code = NM_RCLICK;
      room->SendMessage(WM_NOTIFY, c.roomId, reinterpret_cast<LPARAM>(&header));
      host_.Pump();
      EXPECT_TRUE(presenter.Failures().empty());
      std::pair<bool, bool> grey{false, false};
      const std::vector<ModalRequest> seen = presenter.Seen();
      if (seen.empty()) return grey;
      for (const MenuItemTemplate& item : seen.back().menu) {
        if (item.id == c.add) grey.first = (item.flags & MF_GRAYED) != 0;
        if (item.id == c.remove) grey.second = (item.flags & MF_GRAYED) != 0;
      }
      return grey;
    };
    EXPECT_EQ(rightClick(c.add), std::make_pair(false, true)) << "not yet a favourite";
    if (c.room == kRoomTransitions) EXPECT_TRUE(library->FindTransitionById(c.id));
    EXPECT_EQ(rightClick(c.remove), std::make_pair(true, false)) << "a favourite";
    EXPECT_EQ(rightClick(0), std::make_pair(false, true)) << "removed again";
    if (c.room == kRoomTransitions) EXPECT_FALSE(library->FindTransitionById(c.id));
  }
  EXPECT_EQ(transitionIds->GetSize(), 0);
  Release();
}

// The host's "room default" in the effect and transition rooms adds the
// selected DSP to the favourites (category 99), as the menu command does.
TEST_F(LibraryDspRoomsTest, RoomDefaultAddsTheSelectionToTheFavourites) {
  const struct {
    const char* name;
    int room;
    const char* id;
  } cases[] = {{"effect room", kRoomEffects, "FX"}, {"transition room", kRoomTransitions, "TR"}};
  CLibrary* library = CreateInitialized();
  ASSERT_NE(library, nullptr);
  library->SetDspRoomContext(engine_.get());
  library->StartBackgroundLoading();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    library->ShowRoom(c.room);
    const int at = ListPositionOf(library, c.room, c.id);
    ASSERT_GE(at, 0);
    library->SelectRange(at, at, FALSE, c.room, FALSE);
    host_.MainWindow().Clear();
    EXPECT_EQ(library->RunRoomDefault(), 0);
    if (c.room == kRoomTransitions) {
      EXPECT_TRUE(library->FindTransitionById(c.id));
    } else {
      library->SetCategory(99, c.room);
      EXPECT_EQ(library->GetItemCount(TRUE, c.room), 1);
      EXPECT_EQ(ListPositionOf(library, c.room, c.id), 0);
    }
  }
  // Elsewhere the default does nothing and answers the index minus 4.
  library->ShowRoom(kRoomMedia);
  EXPECT_EQ(library->RunRoomDefault(), -4);
  Release();
}

}  // namespace
}  // namespace library_test
