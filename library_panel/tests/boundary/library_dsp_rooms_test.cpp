// The effect and transition rooms as the host reaches them through the
// loaded plug-in: the host hands over its editing engine, the rooms load in
// the background, and the host finds, renders and picks DSPs by id.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host_sdk/dsp/dsp_engine.h"
#include "library_frame/library_entity.h"
#include "test_support/plugin/dsp_rooms_fixture.h"
#include "library_panel/command_ids.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"

namespace library_test {
namespace {

using LibraryDspRoomsTest = DspRoomsFixture;

TEST_F(LibraryDspRoomsTest, HostFindsRendersAndPicksDspsOnceTheBackgroundLoadingThreadEnded) {
  CLibrary* library = Loaded(engine_.get());
  ASSERT_NE(library, nullptr);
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
      {"effect room", kRoomEffects, CEffectRoom::kRoomId, panel_cmd::kEffectFavouriteAdd,
       panel_cmd::kEffectFavouriteRemove, "FX"},
      {"transition room", kRoomTransitions, CTransitionRoom::kRoomId, panel_cmd::kTransitionFavouriteAdd,
       panel_cmd::kTransitionFavouriteRemove, "TR"},
  };
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  CLibrary* library = Loaded(engine_.get());
  ASSERT_NE(library, nullptr);
  CStringArray* transitionIds = nullptr;
  library->GetTransitionValue(&transitionIds);
  ASSERT_NE(transitionIds, nullptr);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library->ShowRoom(c.room);
    ASSERT_NE(ListOf(c.roomId), nullptr);

    // Right-click the item, choose an entry; the menu shows what is allowed now.
    auto rightClick = [&](UINT choose) {
      const int at = ListPositionOf(c.room, c.id);
      EXPECT_GE(at, 0);
      library->SelectRange(at, at, FALSE, c.room, FALSE);
      const std::vector<MenuItemTemplate> menu = RightClickMenu(presenter, c.roomId, choose);
      EXPECT_TRUE(presenter.Failures().empty());
      std::pair<bool, bool> grey{false, false};
      for (const MenuItemTemplate& item : menu) {
        if (item.id == c.add) grey.first = (item.flags & MF_GRAYED) != 0;
        if (item.id == c.remove) grey.second = (item.flags & MF_GRAYED) != 0;
      }
      return grey;
    };
    EXPECT_EQ(rightClick(c.add), std::make_pair(false, true)) << "not yet a favourite";
    if (c.room == kRoomTransitions) {
      EXPECT_TRUE(library->FindTransitionById(c.id));
    }
    EXPECT_EQ(rightClick(c.remove), std::make_pair(true, false)) << "a favourite";
    EXPECT_EQ(rightClick(0), std::make_pair(false, true)) << "removed again";
    if (c.room == kRoomTransitions) {
      EXPECT_FALSE(library->FindTransitionById(c.id));
    }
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
  CLibrary* library = Loaded(engine_.get());
  ASSERT_NE(library, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    library->ShowRoom(c.room);
    const int at = ListPositionOf(c.room, c.id);
    ASSERT_GE(at, 0);
    library->SelectRange(at, at, FALSE, c.room, FALSE);
    host_.MainWindow().Clear();
    EXPECT_EQ(library->RunRoomDefault(), 0);
    if (c.room == kRoomTransitions) {
      EXPECT_TRUE(library->FindTransitionById(c.id));
    } else {
      library->SetCategory(99, c.room);
      EXPECT_EQ(library->GetItemCount(TRUE, c.room), 1);
      EXPECT_EQ(ListPositionOf(c.room, c.id), 0);
    }
  }
  // Elsewhere the default does nothing and answers the index minus 4.
  library->ShowRoom(kRoomMedia);
  EXPECT_EQ(library->RunRoomDefault(), -4);
  Release();
}

}  // namespace
}  // namespace library_test
