// The effect and transition rooms as the host reaches them through the
// loaded plug-in: the host hands over its editing engine, the rooms load in
// the background, and the host finds, renders and picks DSPs by id.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/dsp/dsp_engine.h"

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

}  // namespace
}  // namespace library_test
