// The effect and transition rooms of the loaded plug-in as a user and the
// host meet them: questions while the rooms load, Delete and the hover
// preview through the list, and a host without a data folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/listview.h"
#include "library_frame/library_entity.h"
#include "library_panel/tests/boundary/library_room_pixels.h"
#include "rooms/effects/virtual_dsp_room.h"
#include "test_support/plugin/dsp_rooms_fixture.h"
#include "test_support/host/recording_launcher.h"
#include "rooms/effects/effect_room.h"
#include "library_panel/command_ids.h"
#include "rooms/effects/transition_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

using DspRoomsUserTest = DspRoomsFixture;

// The host asks about transitions right after handing over its engine, while
// the room's loading worker still fills its list: the answers are those of
// the loaded list, every run (the worker's list is never read half-filled).
TEST_F(DspRoomsUserTest, TransitionQuestionsDuringTheLoadingWorkerGetTheLoadedAnswers) {
  const std::unique_ptr<host_sdk::DspEngine> catalogue =
      host_sdk::DspEngine::FromFile(QV_SYSTEM_DIR "/dsp_catalogue.json");
  ASSERT_NE(catalogue, nullptr);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    // A data folder of its own: each run renders its thumbnails again, slowly.
    qv::test::TempFolder data;
    SetApplicationDataPath(CString(data.path().wstring().c_str()) + L"/");
    ASSERT_NE(Loaded(catalogue.get()), nullptr);
    // The count question answers "no transitions" with TRUE.
    EXPECT_FALSE(library_->GetTransitionCount()) << "\"no transitions\" while they load";
    ENTITY* picked = nullptr;
    int index = -1;
    ASSERT_TRUE(library_->GetRandomTransition(&picked, &index)) << "no transition picked while they load";
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->GetType(), EDIT_OBJECT_TRANSITION);
    EXPECT_GE(index, 0);
    Release();
    SetApplicationDataPath(CString(appData_.path().wstring().c_str()) + L"/");
  }
}

// Delete in a focused list reaches the room as the list's key notification:
// in the favourites category the selected DSP leaves the favourites.
TEST_F(DspRoomsUserTest, DeleteInTheFocusedListRemovesTheFavourite) {
  struct Case {
    const char* name;
    int room;
    UINT id;
    UINT add;
    UINT remove;
    const char* dsp;
  };
  const Case cases[] = {{"effects", kRoomEffects, CEffectRoom::kRoomId, panel_cmd::kEffectFavouriteAdd,
                         panel_cmd::kEffectFavouriteRemove, "FX"},
                        {"transitions", kRoomTransitions, CTransitionRoom::kRoomId,
                         panel_cmd::kTransitionFavouriteAdd, panel_cmd::kTransitionFavouriteRemove, "TR"}};
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  ASSERT_NE(Loaded(engine_.get()), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_->ShowRoom(c.room);
    CWnd* list = ListOf(c.id);
    ASSERT_NE(list, nullptr);
    const auto select = [&] {
      const int at = ListPositionOf(c.room, c.dsp);
      if (at < 0) return false;
      library_->SelectRange(at, at, FALSE, c.room, FALSE);
      return true;
    };
    // Right-clicks the selection, chooses an entry; whether "remove" was offered.
    const auto removeOffered = [&](UINT choose) {
      bool offered = false;
      for (const MenuItemTemplate& item : RightClickMenu(presenter, c.id, choose))
        if (item.id == c.remove) offered = (item.flags & MF_GRAYED) == 0;
      return offered;
    };
    ASSERT_TRUE(select());
    EXPECT_FALSE(removeOffered(c.add));
    library_->SwitchRoomAndCategory(c.room, CVirtualDspRoom::kCustomCategory);
    host_.Pump();
    ASSERT_TRUE(select());
    EXPECT_TRUE(removeOffered(0)) << "a favourite now";
    list->SetFocus();
    list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    host_.Pump();
    ASSERT_TRUE(select());
    EXPECT_FALSE(removeOffered(0)) << "the favourite stayed";
  }
  EXPECT_TRUE(presenter.Failures().empty());
}

// The pointer comes to rest once over an item: its preview starts (its timer runs).
TEST_F(DspRoomsUserTest, OneRestOfThePointerStartsTheHoverPreview) {
  ASSERT_NE(Loaded(engine_.get()), nullptr);
  struct Case {
    const char* name;
    int room;
    UINT id;
  };
  for (const Case& c : {Case{"effects", kRoomEffects, CEffectRoom::kRoomId},
                        Case{"transitions", kRoomTransitions, CTransitionRoom::kRoomId}}) {
    SCOPED_TRACE(c.name);
    library_->ShowRoom(c.room);
    host_.Pump();
    auto* list = dynamic_cast<CListCtrl*>(ListOf(c.id));
    ASSERT_NE(list, nullptr);
    CRect cell;
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_ICON));
    const auto picture = [&] { return PaintedWindow(*list).copy(cell.left, cell.top, cell.Width(), cell.Height()); };
    list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    EXPECT_EQ(list->GetHotItem(), 0);
    const QImage still = picture();
    // One rest, and the cell plays the effect: frames that differ from the
    // still picture and from each other.
    host_.Advance(CListCtrl::kDefaultHoverTimeMs);
    QImage frame;
    EXPECT_TRUE(host_.AdvanceUntil([&] { return (frame = picture()) != still; }, CVirtualDspRoom::kPreviewTimerMs,
                                   std::chrono::seconds(20)))
        << "one rest started no preview";
    const QImage first = frame;
    EXPECT_TRUE(host_.AdvanceUntil([&] { return (frame = picture()) != first && frame != still; },
                                   CVirtualDspRoom::kPreviewTimerMs, std::chrono::seconds(20)))
        << "the preview shows one picture only";
    list->SendMessage(WM_MOUSELEAVE, 0, 0);
  }
}

// A host without a data folder: the rooms render their thumbnails but write
// none, least of all into the folder the host was started from.
TEST_F(DspRoomsUserTest, WithoutADataFolderNoThumbnailIsWrittenIntoTheCurrentFolder) {
  qv::test::TempFolder started;
  const fs::path before = fs::current_path();
  fs::current_path(started.path());
  SetApplicationDataPath(CString());
  ASSERT_NE(Loaded(engine_.get()), nullptr);
  library_->ShowRoom(kRoomEffects);
  library_->ShowRoom(kRoomTransitions);
  int width = 0, height = 0;
  std::unique_ptr<BYTE[]> picture(library_->SelectDspById(L"TR", &width, &height, FALSE, FALSE, kRoomTransitions));
  EXPECT_NE(picture, nullptr);
  Release();
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(started.path())) << fs::begin(fs::directory_iterator(started.path()))->path();
}

// No room of ours lists a "More effects" entry; an effect room item of the
// entry's kind stands in for one. Clicking it in the list (the room tells the
// panel its selection changed) opens the effects page of the configured
// community site, or says that none is configured and opens nothing.
TEST_F(DspRoomsUserTest, TheMoreEffectsEntryOpensTheConfiguredSiteOrSaysItIsNotConfigured) {
  constexpr int kMoreEffectsEntry = 0x1000000;
  struct Case {
    const char* name;
    const wchar_t* siteHost;
    const char* opened;  // null: nothing opened, the user is told
  };
  const Case cases[] = {{"no site configured", L"", nullptr},
                        {"site configured", L"effects.example.org", "https://effects.example.org/effects/"}};
  host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  test_host::RecordingLauncher launcher;
  SetLauncher(&launcher);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"SiteHost") = c.siteHost;
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = L"";
    presenter.Reset();
    launcher.launched.clear();
    if (!c.opened) presenter.ExpectMessageBox(IDOK);
    ASSERT_NE(Loaded(engine_.get()), nullptr);
    library_->ShowRoom(kRoomEffects);
    ASSERT_TRUE(host_.AdvanceUntil([&] { return library_->GetItemCount(TRUE, kRoomEffects) > 0; }, 10))
        << "the effect room never listed its effects";
    ENTITY* entry = nullptr;
    ASSERT_TRUE(library_->GetEntity(0, &entry, kRoomEffects, TRUE));
    const int kind = entry->m_nRoomKind;
    entry->m_nRoomKind = kMoreEffectsEntry;
    // The room picks its first item when shown; the user's click is a change of selection.
    library_->SelectRange(-1, -1, FALSE, kRoomEffects, FALSE);
    auto* list = dynamic_cast<CListCtrl*>(ListOf(CEffectRoom::kRoomId));
    ASSERT_NE(list, nullptr);
    CRect cell;
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_BOUNDS));
    const LPARAM at = MAKELPARAM(static_cast<WORD>(cell.CenterPoint().x), static_cast<WORD>(cell.CenterPoint().y));
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list->SendMessage(WM_LBUTTONUP, 0, at);
    host_.Pump();
    entry->m_nRoomKind = kind;
    if (c.opened) {
      ASSERT_EQ(launcher.launched.size(), 1u);
      EXPECT_EQ(launcher.launched[0].back(), c.opened);
      EXPECT_TRUE(presenter.Seen().empty());
    } else {
      EXPECT_TRUE(launcher.launched.empty());
      ASSERT_EQ(presenter.Seen().size(), 1u);
      EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_MORE_EFFECTS_NOT_CONFIGURED));
    }
    EXPECT_TRUE(presenter.Failures().empty());
    Release();
  }
  SetLauncher(nullptr);
  host_sdk::SetSettingsStore(nullptr);
}

}  // namespace
}  // namespace library_test
